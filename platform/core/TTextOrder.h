#pragma once

#include <QCollator>
#include <QString>
#include <string>

namespace platform {

// The locale that orders texts for the user: the first of LC_ALL, LC_COLLATE and LANG that is
// set, as the C library picks it; "C" when none is, or when the one named is not installed.
// Read without changing the process locale.
std::string EnvironmentCollationLocale();

// Alphabetical order in a locale, ignoring case: "Écritures" sorts between "Dépenses" and
// "Factures" in French. Texts that differ only in case are equal.
class TTextOrder {
public:
    // The order of the "C" locale.
    TTextOrder();

    // Re-reads the locale from the environment.
    void LoadFromEnvironment();
    // A POSIX locale name ("fr_FR.UTF-8", "C").
    void SetLocale(const std::string& posixName);
    const std::string& LocaleName() const { return localeName_; }

    bool Less(const QString& a, const QString& b) const { return collator_.compare(a, b) < 0; }

private:
    std::string localeName_;
    QCollator collator_;
};

// The process-wide order of the lists, read from the environment on first use.
TTextOrder& TextOrder();

} // namespace platform
