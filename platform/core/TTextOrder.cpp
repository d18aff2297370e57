/*
 * Picks a collation locale from the environment and orders user-visible texts by it, ignoring
 * case. The C library is only asked whether it has the named locale; the comparing is done by Qt's
 * collator. Both the environment's choice and a caller's own name go through SetLocale, which
 * replaces name and collator together.
 */
#include "TTextOrder.h"

#include <QLocale>
#include <cstdlib>
#include <locale.h>

namespace platform {

namespace {

// An unset variable gives an empty string, so one set to nothing counts as unset.
std::string NonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Whether the C library has the locale's collation data.
bool Installed(const std::string& name) {
    locale_t locale = ::newlocale(LC_COLLATE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    ::freelocale(locale);
    return true;
}

// rfind from position 0 can match only at the start: "C.UTF-8" passes, "fr_FR.UTF-8" does not.
bool IsC(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

} // namespace

std::string EnvironmentCollationLocale() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const std::string name = NonEmptyVariable(variable);
        if (name.empty()) {
            continue;
        }
        // The first one set decides, as for setlocale(LC_COLLATE, "").
        return Installed(name) ? name : std::string("C");
    }
    return "C";
}

TTextOrder::TTextOrder() {
    SetLocale("C");
}

void TTextOrder::LoadFromEnvironment() {
    SetLocale(EnvironmentCollationLocale());
}

void TTextOrder::SetLocale(const std::string& posixName) {
    localeName_ = posixName;
    // QLocale reads "language_TERRITORY", and ignores a ".codeset" or "@modifier" after it.
    collator_ =
        QCollator(IsC(posixName) ? QLocale::c() : QLocale(QString::fromStdString(posixName)));
    // A new QCollator is case-sensitive, so this must follow each replacement.
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

TTextOrder& TextOrder() {
    // Never deleted, so destructors of other statics can still use it at exit.
    static TTextOrder* order = [] {
        auto* created = new TTextOrder;
        created->LoadFromEnvironment();
        return created;
    }();
    return *order;
}

} // namespace platform
