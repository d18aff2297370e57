#pragma once

#include <QSettings>
#include <memory>

namespace platform {

// The program's settings file: an INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/VEXA/Ziruduverur AV.ini).
std::unique_ptr<QSettings> AppSettings();

} // namespace platform
