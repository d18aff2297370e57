#pragma once

// The texts of the preview window that its layout does not hold.
namespace RPPrevStrings {

// The page position: "Page 3 de 12".
inline constexpr const char* Page = "Page";
inline constexpr const char* Of = "de";

} // namespace RPPrevStrings
