#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dbclient {

// The data-set layer's field types; each selects one field class.
enum class TFieldType {
    ftString,
    ftFixedChar,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftBlob,
    ftMemo,
    ftFmtMemo,
    ftGraphic,
    ftVariant,
};

struct TffFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftString;
};

// One stored value of the current record, as the engine holds it. The bytes stay valid until
// the cursor moves. A ServerText value is one of its column's type that the fields' own forms
// cannot show (a date beyond year 9999 or before year 1, infinity, the time 24:00): its bytes
// are the server's text of it, which the fields write as they are.
struct TffValue {
    enum class Kind { Null, Integer, Float, Text, Blob, ServerText };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};

// One table opened for reading, in one read-only snapshot: the record count and the records
// agree. Records are fetched one by one; only the current one is held.
class TffCursor {
public:
    virtual ~TffCursor() = default;
    virtual const std::vector<TffFieldDef>& FieldDefs() const = 0;
    virtual std::int64_t RecordCount() = 0;
    // Moves to the next record; false when there is none.
    virtual bool Fetch() = 0;
    virtual TffValue Value(int field) const = 0;
    // Back before the first record, in the same snapshot.
    virtual void Restart() = 0;
};

// A session's link to its server.
class TffServerConnection {
public:
    virtual ~TffServerConnection() = default;
    // The server's aliases, in the server's order.
    virtual std::vector<std::string> AliasNames() = 0;
    // The names of an alias's tables. Raises the client's error when the alias cannot be
    // opened or the listing cannot start; a failure while the names are read ends the
    // listing with the names read so far.
    virtual std::vector<std::string> TableNames(const std::string& alias) = 0;
    virtual std::unique_ptr<TffCursor> OpenTable(const std::string& alias,
                                                 const std::string& table) = 0;
};

// What an active comms engine runs: it connects sessions to the server it names.
class TffTransport {
public:
    virtual ~TffTransport() = default;
    virtual std::unique_ptr<TffServerConnection> Connect(const std::string& serverName) = 0;
};

} // namespace dbclient
