#include "Settings.h"

namespace platform {

std::unique_ptr<QSettings> AppSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("VEXA"), QStringLiteral("Ziruduverur AV"));
}

} // namespace platform
