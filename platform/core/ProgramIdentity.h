#pragma once

namespace platform {

// Who the program is: its maker and its name, as the settings file, the data folder, the
// window captions and the database server see them. Written here only.
inline constexpr char OrganizationName[] = "VEXA";
inline constexpr char ApplicationName[] = "Ziruduverur AV";

} // namespace platform
