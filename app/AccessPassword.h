#pragma once

#include <string>

namespace app {

// The access password lives in the settings only as a libsodium Argon2id string
// (Access/PasswordHash). An entry matches when it is exactly the password the hash was
// made from: same length, same characters, case included; nothing is trimmed or folded.

// What the password edit makes of typed text: every character upper-cased as it arrives.
// The dialog and the setter program share it, so that a stored password can be typed.
std::string UpperCaseEntry(const std::string& typed);

// Replaces the stored hash with one of `password`; the password itself is never stored.
// The settings file is made readable and writable by its owner only (0600) before the hash
// reaches it, also when it existed with wider rights.
// Raises platform::Exception when the hash cannot be computed or the settings file cannot
// be written (the previous setting is then left as it was on disk).
void StoreAccessPassword(const std::string& password);

// The cost parameters a stored hash may ask for at most: four times libsodium's SENSITIVE
// preset (1 GiB of memory, 4 passes), so that every hash its presets make is checked, while a
// planted hash with huge parameters is refused at once instead of freezing the dialog.
inline constexpr unsigned long long kMaxHashMemoryKiB = 4ULL * 1024 * 1024; // 4 GiB
inline constexpr unsigned long long kMaxHashPasses = 16;

// True only when a hash is set and `entry` is the password it was made from. No setting,
// a value that is not a valid hash, or one whose cost parameters exceed the caps above,
// matches nothing.
bool MatchesAccessPassword(const std::string& entry);

bool HasAccessPassword();

// Zeroes the whole buffer of a string that held a password, then empties it.
void WipeSecret(std::string& secret);

} // namespace app
