#include "Vexa_FF.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "FileSystem.h"
#include "MessageDlg.h"
#include "TextFile.h"
#include "TffCommsEngine.h"
#include "TffSession.h"

namespace connection {

using dbclient::TffCommsEngine;
using dbclient::TffSession;

namespace {

constexpr const char* kConfigFile = "ffserver.in";
constexpr const char* kExecConfigFile = "../exec/ffserver.in";

const std::string kSupportTail = "\rVeuillez appeler chez VEXA Informatique avant de poursuivre."
                                 "\rTéléphone : (555) 555-0142 / (555) 555-0187";

const std::string kServerPrefix = "Le serveur de bases de données :";

void ShowError(const std::string& text, bool show) {
    if (show) {
        platform::MessageDlg(text, platform::TMsgDlgType::mtError, {platform::TMsgDlgBtn::mbOK});
    }
}

} // namespace

namespace messages {

std::string MissingFile(const std::string& path) {
    return "Le fichier \"" + path + "\" est introuvable." + kSupportTail;
}

std::string ServerNotFound(const std::string& serverName) {
    return kServerPrefix + serverName + " est introuvable..." + kSupportTail;
}

std::string WrongVersion(const std::string& serverName) {
    return kServerPrefix + serverName + " n'est pas de la bonne version..." + kSupportTail;
}

std::string Unexpected(unsigned errorCode, const std::string& clientText) {
    return "Erreur Indéterminée (StartSession) :" + std::to_string(errorCode) + "\r" + clientText +
           kSupportTail;
}

std::string ForConnectError(std::uint16_t errorCode, const std::string& serverName) {
    switch (errorCode) {
    case dbclient::ffErr::NoCode:
    case dbclient::ffErr::ServerNotFound:
        return ServerNotFound(serverName);
    case dbclient::ffErr::IncompatibleServer:
        return WrongVersion(serverName);
    default:
        return Unexpected(errorCode, dbclient::ffGetErrorText(errorCode));
    }
}

} // namespace messages

std::string FallbackConfigPath(const std::string& currentDir) {
    // The first ".win" followed by "/", letters compared without case; the prefix keeps the
    // directory's own case, since a lower-cased one would name no folder here.
    for (std::size_t i = 0; i + 5 <= currentDir.size(); ++i) {
        if (currentDir[i] == '.' && (currentDir[i + 1] | 0x20) == 'w' &&
            (currentDir[i + 2] | 0x20) == 'i' && (currentDir[i + 3] | 0x20) == 'n' &&
            currentDir[i + 4] == '/') {
            return currentDir.substr(0, i + 5) + "exec/ffserver.in";
        }
    }
    return "exec/ffserver.in";
}

bool ConnectServer(TffCommsEngine& engine, TffSession& session, bool ShowMessages) {
    std::string path;
    if (platform::FileExists(kConfigFile)) {
        path = kConfigFile;
    } else if (platform::FileExists(kExecConfigFile)) {
        path = kExecConfigFile;
    } else {
        path = FallbackConfigPath(platform::GetCurrentDir());
    }
    return StartSession(engine, session, path, ShowMessages);
}

bool StartSession(TffCommsEngine& engine, TffSession& session, const std::string& path,
                  bool ShowMessages) {
    if (!platform::FileExists(path)) {
        ShowError(messages::MissingFile(path), ShowMessages);
        return false;
    }
    engine.SetActive(false);
    session.SetActive(false);

    // Only what the engine keeps of the line is held; `whole` keeps the SOLO test exact.
    const platform::TFirstLine line =
        platform::ReadFirstLine(path, TffCommsEngine::MaxServerNameLength);
    engine.SetServerName(line.kept);
    engine.SetProtocol(line.whole && line.kept == "SOLO" ? dbclient::ptSingleUser
                                                         : dbclient::ptTCPIP);

    try {
        engine.SetActive(true);
        session.SetActive(true);
        return true;
    } catch (const dbclient::EffDatabaseError& error) {
        ShowError(messages::ForConnectError(error.ErrorCode(), engine.ServerName()), ShowMessages);
        return false;
    }
}

} // namespace connection
