#pragma once

#include <QSettings>
#include <memory>
#include <string>

namespace platform {

// The program's settings file: an INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/VEXA/Ziruduverur AV.ini).
std::unique_ptr<QSettings> AppSettings();

// The single-user engine's data folder: the setting SingleUser/DataFolder, or by default
// $XDG_DATA_HOME/VEXA/Ziruduverur AV/data.
std::string SingleUserDataFolder();

} // namespace platform
