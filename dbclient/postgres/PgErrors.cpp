#include "PgErrors.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"

namespace dbclient::postgres {

std::uint16_t CodeForSqlState(std::string_view sqlState) {
    if (sqlState == "3D000") { // invalid_catalog_name
        return ffErr::AliasNotFound;
    }
    if (sqlState == "42P01") { // undefined_table
        return ffErr::TableNotFound;
    }
    if (sqlState == "42501" ||
        sqlState.starts_with("28")) { // insufficient_privilege, authorization
        return ffErr::AccessDenied;
    }
    // Connection exceptions, and the server shutting down or restarting under us.
    if (sqlState.starts_with("08") || sqlState == "57P01" || sqlState == "57P02" ||
        sqlState == "57P03") {
        return ffErr::ConnectionLost;
    }
    return ffErr::ServerError;
}

std::string OneLine(std::string_view message) {
    std::string line;
    for (char c : message) {
        if (c == '\n' || c == '\r' || c == '\t') {
            if (!line.empty() && line.back() != ' ') {
                line += ' ';
            }
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

void RaiseFailure(PGconn* connection, const PGresult* result, const std::string& where) {
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message;
    if (primary != nullptr) {
        message = primary;
    } else if (result != nullptr && *PQresultErrorMessage(result) != '\0') {
        message = PQresultErrorMessage(result);
    } else {
        message = PQerrorMessage(connection);
    }
    message = OneLine(message);
    if (PQstatus(connection) == CONNECTION_BAD) {
        throw EffDatabaseError(ffErr::ConnectionLost, where + " (" + message + ")");
    }
    const std::string sqlState = state != nullptr ? state : "";
    const std::uint16_t code = CodeForSqlState(sqlState);
    throw EffDatabaseError(code, where + " (" + (sqlState.empty() ? "" : sqlState + ": ") +
                                     message + ")");
}

} // namespace dbclient::postgres
