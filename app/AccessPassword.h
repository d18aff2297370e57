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
// Raises platform::Exception when the hash cannot be computed or the settings file cannot
// be written (the previous setting is then left as it was on disk).
void StoreAccessPassword(const std::string& password);

// True only when a hash is set and `entry` is the password it was made from. No setting,
// or a value that is not a valid hash, matches nothing.
bool MatchesAccessPassword(const std::string& entry);

bool HasAccessPassword();

// Zeroes the whole buffer of a string that held a password, then empties it.
void WipeSecret(std::string& secret);

} // namespace app
