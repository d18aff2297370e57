#include "ErrorCodes.h"

#include <array>
#include <utility>

namespace dbclient {

namespace {

// One table of every code and its text.
constexpr std::array<std::pair<std::uint16_t, const char*>, 12> kErrorTexts{{
    {ffErr::TableNotFound, "Table does not exist"},
    {ffErr::InvalidTableName, "Invalid table name"},
    {ffErr::AliasNotFound, "Unknown database alias"},
    {ffErr::NotADatabase, "The file is not a valid database"},
    {ffErr::NeedsRecovery, "The database was left in the middle of a change: it must first be "
                           "recovered by a program that can write to it"},
    {ffErr::AccessDenied, "Access to the database was refused"},
    {ffErr::ReadFailed, "Failed to read from the database"},
    {ffErr::CommsEngineActive,
     "The Comms Engine must be inactive before performing this operation"},
    {ffErr::ServerNotFound, "Cannot locate or connect to the server"},
    {ffErr::ConnectionLost, "The connection to the server was lost"},
    {ffErr::IncompatibleServer, "The server is of an incompatible version"},
    {ffErr::ServerError, "The server reported an error"},
}};

} // namespace

std::string ffGetErrorText(std::uint16_t code) {
    for (const auto& [known, text] : kErrorTexts) {
        if (known == code) {
            return text;
        }
    }
    return {};
}

} // namespace dbclient
