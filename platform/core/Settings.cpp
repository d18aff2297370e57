/*
 * Opens the per-user INI file named after the organization and the application, and looks up the
 * data folder in it, with a default path built from the same two names.
 */
#include "Settings.h"

#include "ProgramIdentity.h"

#include <QStandardPaths>

namespace platform {

std::unique_ptr<QSettings> AppSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromUtf8(OrganizationName),
                                       QString::fromUtf8(ApplicationName));
}

std::string SingleUserDataFolder() {
    // Used only while the key is absent; it is not written back to the file.
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QLatin1Char('/') + QString::fromUtf8(OrganizationName) +
                             QLatin1Char('/') + QString::fromUtf8(ApplicationName) +
                             QStringLiteral("/data");
    return AppSettings()
        ->value(QStringLiteral("SingleUser/DataFolder"), fallback)
        .toString()
        .toStdString();
}

} // namespace platform
