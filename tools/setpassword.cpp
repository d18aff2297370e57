// ziru-setpassword: sets the access password of Ziruduverur AV. Only its Argon2id hash
// reaches the settings file; the password is never echoed, printed or logged.

#include "AccessPassword.h"
#include "Exception.h"
#include "ProgramIdentity.h"
#include "Settings.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using app::WipeSecret;

// The password edit holds at most this many characters; a longer line cannot be typed.
constexpr std::size_t kMaxPasswordBytes = 32767;

constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage : ziru-setpassword [--help]\n"
    "\n"
    "Enregistre le mot de passe d'accès de Ziruduverur AV. Seule son empreinte (Argon2id)\n"
    "est conservée, dans le fichier de paramètres du programme\n"
    "($XDG_CONFIG_HOME/VEXA, ~/.config/VEXA par défaut).\n"
    "\n"
    "Depuis un terminal, le mot de passe est demandé deux fois, sans écho. Sinon, la\n"
    "première ligne de l'entrée standard est lue, sans confirmation.\n"
    "Le mot de passe est mis en majuscules, comme la saisie du programme le fait.\n";

// The terminal state to put back, shared with the signal handler.
termios g_savedTerminal{};
volatile std::sig_atomic_t g_echoOff = 0;

constexpr std::array<int, 4> kRestoringSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void RestoreEchoAndReraise(int signalNumber) {
    if (g_echoOff != 0) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        const char newline = '\n';
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, &newline, 1);
    }
    // SA_RESETHAND has put the default action back: the signal ends the process as it
    // would have, once this handler returns.
    ::raise(signalNumber);
}

// Turns the terminal's echo off for its lifetime; echo comes back on every way out,
// a signal that ends the process included.
class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0)
            throw platform::Exception(std::string("Le terminal ne peut pas être lu : ") +
                                      std::strerror(errno));
        struct sigaction action {};
        action.sa_handler = RestoreEchoAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
            ::sigaction(kRestoringSignals[i], &action, &previous_[i]);
        termios quiet = g_savedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_echoOff = 1;
        if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            const int error = errno;
            Restore();
            throw platform::Exception(std::string("L'écho du terminal ne peut pas être coupé : ") +
                                      std::strerror(error));
        }
    }
    ~EchoOff() { Restore(); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void Restore() {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        g_echoOff = 0;
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
            ::sigaction(kRestoringSignals[i], &previous_[i], nullptr);
    }

    std::array<struct sigaction, kRestoringSignals.size()> previous_{};
};

enum class ReadResult { Line, NoInput, TooLong, Failed };
int g_readError = 0; // errno of the last failed read

// One line from standard input, without its LF or CR LF. Read a byte at a time, straight
// from the descriptor, so that no stream buffer keeps a copy of the password.
ReadResult ReadLine(std::string& line) {
    WipeSecret(line);
    line.reserve(kMaxPasswordBytes + 2);
    bool anything = false;
    bool newline = false;
    for (;;) {
        char byte = 0;
        const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            g_readError = errno;
            return ReadResult::Failed;
        }
        if (count == 0)
            break;
        anything = true;
        if (byte == '\n') {
            newline = true;
            break;
        }
        if (line.size() > kMaxPasswordBytes) // room left for the CR of a CR LF
            return ReadResult::TooLong;
        line.push_back(byte);
    }
    if (newline && !line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxPasswordBytes)
        return ReadResult::TooLong;
    return anything ? ReadResult::Line : ReadResult::NoInput;
}

// Why the entry cannot serve as the password, or "" when it can. The password edit takes
// neither control characters nor anything that is not text.
std::string Unusable(const std::string& password) {
    if (password.empty())
        return "Le mot de passe est vide.";
    if (!QByteArrayView(password.data(), static_cast<qsizetype>(password.size())).isValidUtf8())
        return "Le mot de passe n'est pas un texte UTF-8 valide.";
    for (const char c : password) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "Le mot de passe contient un caractère de commande (tabulation, retour...) "
                   "qui ne peut pas être saisi.";
    }
    return {};
}

std::string ReadProblem(ReadResult result) {
    switch (result) {
    case ReadResult::NoInput:
        return "Aucun mot de passe n'a été lu.";
    case ReadResult::TooLong:
        return "Le mot de passe est trop long (plus de " + std::to_string(kMaxPasswordBytes) +
               " octets).";
    case ReadResult::Failed:
        return std::string("La lecture du mot de passe a échoué : ") + std::strerror(g_readError);
    case ReadResult::Line:
        break;
    }
    return {};
}

// Holds the entered password and wipes it on the way out.
class Secret {
public:
    Secret() = default;
    ~Secret() { WipeSecret(text); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    std::string text;
};

void Prompt(const char* text) {
    std::cerr << text << std::flush;
}

// Asks twice without echo. Returns the problem, or "" with the password in `password`.
std::string AskOnTerminal(Secret& password) {
    const EchoOff echoOff;
    Secret confirmation;
    Prompt("Nouveau mot de passe : ");
    ReadResult result = ReadLine(password.text);
    std::cerr << '\n';
    if (result != ReadResult::Line)
        return ReadProblem(result);
    if (std::string problem = Unusable(password.text); !problem.empty())
        return problem;
    Prompt("Confirmez le mot de passe : ");
    result = ReadLine(confirmation.text);
    std::cerr << '\n';
    if (result != ReadResult::Line)
        return ReadProblem(result);
    if (confirmation.text != password.text)
        return "Les deux saisies diffèrent.";
    return {};
}

std::string ReadFromInput(Secret& password) {
    const ReadResult result = ReadLine(password.text);
    if (result != ReadResult::Line)
        return ReadProblem(result);
    return Unusable(password.text);
}

int Run() {
    Secret entry;
    const std::string problem =
        ::isatty(STDIN_FILENO) != 0 ? AskOnTerminal(entry) : ReadFromInput(entry);
    if (!problem.empty()) {
        std::cerr << problem << " Le mot de passe d'accès n'est pas modifié.\n";
        return kExitRefused;
    }
    Secret stored;
    stored.text = app::UpperCaseEntry(entry.text);
    if (stored.text != entry.text)
        std::cout << "Le mot de passe sera enregistré en majuscules, comme la saisie le fera.\n";
    app::StoreAccessPassword(stored.text);
    std::cout << "Mot de passe d'accès enregistré dans « "
              << platform::AppSettings()->fileName().toStdString() << " ».\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        std::cerr << "Argument inconnu : " << argument << "\n\n" << kUsage;
        return kExitUsage;
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf8(platform::OrganizationName));
    QCoreApplication::setApplicationName(QString::fromUtf8(platform::ApplicationName));
    try {
        return Run();
    } catch (const platform::Exception& error) {
        std::cerr << error.Message() << '\n';
        return kExitRefused;
    }
}
