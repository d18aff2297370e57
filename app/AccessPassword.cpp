#include "AccessPassword.h"

#include "Exception.h"
#include "Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <sodium.h>

namespace app {

namespace {

static_assert(crypto_pwhash_ALG_DEFAULT == crypto_pwhash_ALG_ARGON2ID13,
              "the stored hash must be Argon2id");

QString HashKey() {
    return QStringLiteral("Access/PasswordHash");
}

void Wipe(QString& text) {
    if (!text.isEmpty())
        sodium_memzero(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void Wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

// The stored value as written. The program writes it quoted; a hash pasted into the file by
// hand is not, and the INI reader then splits it at the commas of its parameters
// ("m=65536,t=2,p=1"), so the pieces are joined back.
QByteArray StoredHash() {
    const QVariant value = platform::AppSettings()->value(HashKey());
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toUtf8();
    return value.toString().toUtf8();
}

std::string SettingsProblem(const QSettings& settings) {
    const std::string file = settings.fileName().toStdString();
    if (settings.status() == QSettings::FormatError)
        return "Le fichier de paramètres « " + file +
               " » est mal formé ; le mot de passe d'accès n'est pas enregistré.";
    return "Le fichier de paramètres « " + file +
           " » ne peut pas être écrit ; le mot de passe d'accès n'est pas enregistré.";
}

} // namespace

std::string UpperCaseEntry(const std::string& typed) {
    QString text = QString::fromUtf8(typed.data(), static_cast<qsizetype>(typed.size()));
    QString upper = text.toUpper();
    QByteArray bytes = upper.toUtf8();
    std::string result(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Wipe(bytes);
    Wipe(upper);
    Wipe(text);
    return result;
}

void StoreAccessPassword(const std::string& password) {
    if (sodium_init() < 0)
        throw platform::Exception("La bibliothèque de chiffrement ne peut pas être initialisée ; "
                                  "le mot de passe d'accès n'est pas enregistré.");
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw platform::Exception("Mémoire insuffisante pour calculer l'empreinte du mot de passe "
                                  "d'accès ; il n'est pas enregistré.");

    const auto settings = platform::AppSettings();
    if (settings->status() != QSettings::NoError)
        throw platform::Exception(SettingsProblem(*settings));
    settings->setValue(HashKey(), QString::fromLatin1(hash.data()));
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw platform::Exception(SettingsProblem(*settings));
}

bool MatchesAccessPassword(const std::string& entry) {
    // Refusing is the safe answer whenever the check cannot be made.
    if (sodium_init() < 0)
        return false;
    const QByteArray stored = StoredHash();
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        stored.contains('\0'))
        return false;
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    std::copy(stored.begin(), stored.end(), hash.begin());
    return crypto_pwhash_str_verify(hash.data(), entry.data(), entry.size()) == 0;
}

bool HasAccessPassword() {
    return !StoredHash().isEmpty();
}

void WipeSecret(std::string& secret) {
    // The whole capacity, since a shorter earlier value may have left bytes past the end.
    secret.resize(secret.capacity());
    if (!secret.empty())
        sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

} // namespace app
