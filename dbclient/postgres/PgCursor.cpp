#include "PgCursor.h"

#include "StrUtils.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgErrors.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>

namespace dbclient::postgres {

namespace {

constexpr const char* kCursorName = "ziru_rows";

// The table, resolved as the table listing sees it: ordinary or partitioned, visible on
// the search path, outside the system schemas. Exact name (relname alone would cut a long
// one to 63 bytes).
constexpr const char* kFindTable =
    "SELECT c.oid, n.nspname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relname = $1::name AND c.relname::text = $1::text AND c.relkind IN ('r', 'p') "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "AND pg_catalog.pg_table_is_visible(c.oid)";

// Its columns in table order, each with its type; a domain is resolved to its base type.
constexpr const char* kColumns =
    "WITH RECURSIVE cols AS ("
    "  SELECT a.attnum, a.attname, a.atttypid FROM pg_catalog.pg_attribute a"
    "  WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped),"
    " base(attnum, typid, depth) AS ("
    "  SELECT attnum, atttypid, 0 FROM cols"
    "  UNION ALL"
    "  SELECT b.attnum, t.typbasetype, b.depth + 1 FROM base b"
    "  JOIN pg_catalog.pg_type t ON t.oid = b.typid WHERE t.typtype = 'd')"
    " SELECT c.attname, (SELECT b.typid FROM base b WHERE b.attnum = c.attnum"
    "  ORDER BY b.depth DESC LIMIT 1) FROM cols c ORDER BY c.attnum";

// bytea's hex text form "\x0a1b..."; false when the text is not in that form.
bool DecodeHex(std::string_view text, std::string& out) {
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0) {
        return false;
    }
    out.resize((text.size() - 2) / 2);
    for (std::size_t i = 2, o = 0; i < text.size(); i += 2, ++o) {
        const int high = platform::HexDigitValue(text[i]);
        const int low = platform::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out[o] = static_cast<char>(high << 4 | low);
    }
    return true;
}

} // namespace

PgCursor::PgCursor(std::unique_ptr<PgConnection> connection, const std::string& alias,
                   const std::string& table)
    : connection_(std::move(connection)),
      where_("table " + platform::Quoted(table) + " of alias " + platform::Quoted(alias)) {
    PgConnection& db = *connection_;
    // One snapshot from the catalog look-ups to the last row.
    db.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", where_);
    const PgResult found = db.ExecParams(kFindTable, {table}, where_);
    if (PQntuples(found.get()) == 0) {
        throw EffDatabaseError(ffErr::TableNotFound, where_);
    }
    const std::string relation =
        db.QuoteIdentifier(PQgetvalue(found.get(), 0, 1)) + "." + db.QuoteIdentifier(table);

    const PgResult columns = db.ExecParams(kColumns, {PQgetvalue(found.get(), 0, 0)}, where_);
    std::string selectList;
    for (int i = 0; i < PQntuples(columns.get()); ++i) {
        const std::string name = PQgetvalue(columns.get(), i, 0);
        const auto oid = std::strtoul(PQgetvalue(columns.get(), i, 1), nullptr, 10);
        const PgColumnType type = ColumnTypeForOid(static_cast<unsigned>(oid));
        fieldDefs_.push_back({name, type.fieldType});
        decode_.push_back(type.decode);
        selectList +=
            (i == 0 ? "" : ", ") + db.QuoteIdentifier(name) + std::string(type.selectCast);
    }
    bytes_.resize(decode_.size());
    bytesRow_.assign(decode_.size(), 0);

    const PgResult count = db.Exec("SELECT count(*) FROM " + relation, where_);
    recordCount_ = platform::ParseInt64(PQgetvalue(count.get(), 0, 0)).value_or(0);

    // A table of no column still has rows: "SELECT FROM" reads them.
    cursorSql_ = std::string("DECLARE ") + kCursorName + " NO SCROLL CURSOR FOR SELECT " +
                 selectList + " FROM " + relation;
    Declare();
}

// Closing the connection ends the transaction on the server; nothing is waited for, so a
// silent server cannot hold up a close.
PgCursor::~PgCursor() = default;

void PgCursor::Declare() {
    connection_->Exec(cursorSql_, where_);
    RequestBatch(kFirstBatchRows);
}

void PgCursor::RequestBatch(int rows) {
    const std::string fetch = "FETCH " + std::to_string(rows) + " FROM " + kCursorName;
    requestedRows_ = rows;
    // A failure to send is reported when the batch is waited for, after the rows before it.
    sendFailed_ = !connection_->Send(fetch);
}

void PgCursor::TakeBatch() {
    batch_.reset();
    batchRows_ = 0;
    row_ = -1;
    const int asked = requestedRows_;
    if (sendFailed_) {
        RaiseFailure(connection_->Handle(), nullptr, where_);
    }
    batch_ = connection_->Collect(where_);
    requestedRows_ = 0;
    batchRows_ = PQntuples(batch_.get());
    if (batchRows_ == asked) {
        RequestBatch(NextBatchRows());
    }
}

int PgCursor::NextBatchRows() const {
    std::int64_t bytes = 0;
    const int columns = PQnfields(batch_.get());
    for (int r = 0; r < batchRows_; ++r) {
        for (int c = 0; c < columns; ++c) {
            bytes += PQgetlength(batch_.get(), r, c);
        }
    }
    const std::int64_t perRow = std::max<std::int64_t>(1, bytes / std::max(1, batchRows_));
    return static_cast<int>(std::clamp<std::int64_t>(kBatchBytes / perRow, 1, kMaxBatchRows));
}

bool PgCursor::Fetch() {
    ++rowStamp_;
    if (row_ + 1 < batchRows_) {
        ++row_;
        return true;
    }
    if (requestedRows_ == 0) {
        batch_.reset();
        batchRows_ = 0;
        row_ = -1;
        return false;
    }
    TakeBatch();
    if (batchRows_ == 0) {
        return false;
    }
    row_ = 0;
    return true;
}

TffValue PgCursor::Value(int field) const {
    TffValue value;
    if (batch_ == nullptr || row_ < 0 || field < 0 || field >= static_cast<int>(decode_.size()) ||
        PQgetisnull(batch_.get(), row_, field) != 0) {
        return value;
    }
    const std::string_view text(PQgetvalue(batch_.get(), row_, field),
                                static_cast<std::size_t>(PQgetlength(batch_.get(), row_, field)));
    value.kind = TffValue::Kind::Text;
    value.bytes = text;
    const auto index = static_cast<std::size_t>(field);
    switch (decode_[index]) {
    case PgDecode::Boolean:
        value.kind = TffValue::Kind::Integer;
        value.integer = text == "t" ? 1 : 0;
        break;
    case PgDecode::Integer:
        if (const auto parsed = platform::ParseInt64(text)) {
            value.kind = TffValue::Kind::Integer;
            value.integer = *parsed;
        }
        break;
    case PgDecode::Float:
        if (const auto parsed = platform::ParseDouble(text)) {
            value.kind = TffValue::Kind::Float;
            value.real = *parsed;
        }
        break;
    case PgDecode::Bytea:
        if (bytesRow_[index] != rowStamp_) {
            if (!DecodeHex(text, bytes_[index])) {
                // Not the hex form: the escape form, which libpq decodes.
                std::size_t length = 0;
                unsigned char* raw = PQunescapeBytea(
                    reinterpret_cast<const unsigned char*>(PQgetvalue(batch_.get(), row_, field)),
                    &length);
                if (raw == nullptr) {
                    throw std::bad_alloc();
                }
                bytes_[index].assign(reinterpret_cast<const char*>(raw), length);
                PQfreemem(raw);
            }
            bytesRow_[index] = rowStamp_;
        }
        value.kind = TffValue::Kind::Blob;
        value.bytes = bytes_[index];
        break;
    case PgDecode::Date:
    case PgDecode::Time:
    case PgDecode::Timestamp:
    case PgDecode::TimestampZone:
        if (OutsideFieldRange(decode_[index], text)) {
            value.kind = TffValue::Kind::ServerText;
        }
        break;
    case PgDecode::Text:
        break;
    }
    return value;
}

void PgCursor::Restart() {
    if (requestedRows_ != 0 && !sendFailed_) {
        // The batch on its way is of no use any more, but must be read before the next statement.
        connection_->Collect(where_);
    }
    requestedRows_ = 0;
    sendFailed_ = false;
    batch_.reset();
    batchRows_ = 0;
    row_ = -1;
    ++rowStamp_;
    if (connection_->Broken()) {
        RaiseFailure(connection_->Handle(), nullptr, where_);
    }
    connection_->Exec(std::string("CLOSE ") + kCursorName, where_);
    Declare();
}

} // namespace dbclient::postgres
