#include "AccessPassword.h"

#include "Exception.h"
#include "Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

// The settings file, readable and writable by its owner only; created empty when missing.
// The writer replaces the file by a new one with the rights of the one it replaces, so the
// hash is never in a file that others may read.
bool RestrictToOwner(const QString& file) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool done = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    return ::close(fd) == 0 && done;
}

// The number after `key` ("m=", "t=") in the parameters of an Argon2 string
// ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash"); nothing when it is not there.
std::optional<unsigned long long> HashParameter(std::string_view hash, std::string_view key) {
    const std::size_t parametersAt = hash.find("$m=");
    if (parametersAt == std::string_view::npos)
        return std::nullopt;
    std::string_view parameters = hash.substr(parametersAt + 1);
    parameters = parameters.substr(0, parameters.find('$'));
    for (std::size_t at = 0; at < parameters.size();) {
        const std::size_t end = std::min(parameters.find(',', at), parameters.size());
        const std::string_view item = parameters.substr(at, end - at);
        if (item.starts_with(key)) {
            unsigned long long value = 0;
            const auto [next, error] =
                std::from_chars(item.data() + key.size(), item.data() + item.size(), value);
            if (error != std::errc() || next != item.data() + item.size())
                return std::nullopt;
            return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

bool CostWithinCaps(std::string_view hash) {
    const auto memory = HashParameter(hash, "m=");
    const auto passes = HashParameter(hash, "t=");
    return memory && passes && *memory <= kMaxHashMemoryKiB && *passes <= kMaxHashPasses;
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
    if (settings->status() != QSettings::NoError || !RestrictToOwner(settings->fileName()))
        throw platform::Exception(SettingsProblem(*settings));
    settings->setValue(HashKey(), QString::fromLatin1(hash.data()));
    settings->sync();
    // Once more, should the writer have made the file anew with the default rights.
    if (settings->status() != QSettings::NoError || !RestrictToOwner(settings->fileName()))
        throw platform::Exception(SettingsProblem(*settings));
}

bool MatchesAccessPassword(const std::string& entry) {
    // Refusing is the safe answer whenever the check cannot be made.
    if (sodium_init() < 0)
        return false;
    const QByteArray stored = StoredHash();
    if (stored.isEmpty() || stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        stored.contains('\0') ||
        !CostWithinCaps(
            std::string_view(stored.constData(), static_cast<std::size_t>(stored.size()))))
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
