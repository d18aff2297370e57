#pragma once

#include <cstdint>
#include <libpq-fe.h>
#include <string>
#include <string_view>

namespace dbclient::postgres {

// The client's code for a server's SQLSTATE.
std::uint16_t CodeForSqlState(std::string_view sqlState);

// libpq's message on one line, without its trailing line end.
std::string OneLine(std::string_view message);

// Raises the client's error for a statement that failed on `connection` (`result` may be
// null): ConnectionLost when the connection is gone, else the code of the SQLSTATE, with
// `where` and the server's message in the detail.
[[noreturn]] void RaiseFailure(PGconn* connection, const PGresult* result,
                               const std::string& where);

} // namespace dbclient::postgres
