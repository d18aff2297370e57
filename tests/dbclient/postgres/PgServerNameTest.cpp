#include "postgres/PgServerName.h"

#include <gtest/gtest.h>

using dbclient::postgres::ParseServerName;

namespace {

struct NameCase {
    const char* name;
    bool valid;
    const char* host;
    const char* port;
};

TEST(PgServerName, FormsOfTheServerName) {
    const NameCase cases[] = {
        {"", true, "", ""}, // libpq's default: neither host nor port passed
        {"db.example.org", true, "db.example.org", "5432"},
        {"db.example.org:6543", true, "db.example.org", "6543"},
        {"10.0.0.7:1", true, "10.0.0.7", "1"},
        {"[::1]:5433", true, "::1", "5433"},
        {"[fe80::1%eth0]", true, "fe80::1%eth0", "5432"},
        {"::1", true, "::1", "5432"}, // a bare IPv6 address is the host alone
        {"2001:db8::5", true, "2001:db8::5", "5432"},
        {"/var/run/postgresql", true, "/var/run/postgresql", "5432"}, // libpq: a socket folder
        {"host:", false, "", ""},
        {":5432", false, "", ""},
        {"host:65536", false, "", ""},
        {"host:0", false, "", ""},
        {"host:54x", false, "", ""},
        {"host:+5432", false, "", ""},
        {"[::1]x", false, "", ""},
        {"[::1", false, "", ""},
        {"[]:5432", false, "", ""},
        {"a,b", false, "", ""}, // libpq would try a list of hosts
        {"a:5432,b:5432", false, "", ""},
    };
    for (const NameCase& c : cases) {
        const auto address = ParseServerName(c.name);
        ASSERT_EQ(address.has_value(), c.valid) << c.name;
        if (address) {
            EXPECT_EQ(address->host, c.host) << c.name;
            EXPECT_EQ(address->port, c.port) << c.name;
        }
    }
}

TEST(PgServerName, MessagesNameTheServer) {
    EXPECT_EQ(ParseServerName("db:5433")->label, "server \"db:5433\"");
    EXPECT_EQ(ParseServerName("")->label, "the default server");
}

} // namespace
