#include "SqliteTransport.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "FileSystem.h"
#include "SqliteTypes.h"
#include "StrUtils.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sqlite3.h>

namespace dbclient::sqlite {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 3> kExtensions{".db", ".sqlite", ".sqlite3"};

// The client's code for an engine result code (extended codes on).
std::uint16_t CodeFor(int result) {
    // A writer died in the middle of a transaction: its journal must be played back, which
    // only a program that may write the file can do.
    if (result == SQLITE_READONLY_ROLLBACK || result == SQLITE_READONLY_RECOVERY) {
        return ffErr::NeedsRecovery;
    }
    switch (result & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ffErr::NotADatabase;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
        return ffErr::AccessDenied;
    default:
        return ffErr::ReadFailed;
    }
}

// One database file opened read-only.
class Database {
public:
    Database(const std::string& path, const std::string& alias) {
        const int result = sqlite3_open_v2(path.c_str(), &db_,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (result != SQLITE_OK) {
            const std::string message =
                db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
            sqlite3_close(db_);
            db_ = nullptr;
            throw EffDatabaseError(CodeFor(result),
                                   "alias " + platform::Quoted(alias) + " (" + message + ")");
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 5000);
        alias_ = alias;
    }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return db_; }

    [[noreturn]] void Raise(int result, const std::string& what) const {
        throw EffDatabaseError(CodeFor(result), what + " (" + sqlite3_errmsg(db_) + ")");
    }

    sqlite3_stmt* Prepare(const std::string& sql, const std::string& what) const {
        sqlite3_stmt* statement = nullptr;
        const int result =
            sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
        if (result != SQLITE_OK) {
            sqlite3_finalize(statement);
            Raise(result, what);
        }
        return statement;
    }

    void Execute(const char* sql, const std::string& what) const {
        const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) {
            Raise(result, what);
        }
    }

    const std::string& Alias() const { return alias_; }

private:
    sqlite3* db_ = nullptr;
    std::string alias_;
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string QuotedIdentifier(const std::string& name) {
    char* quoted = sqlite3_mprintf("\"%w\"", name.c_str());
    if (quoted == nullptr) {
        throw std::bad_alloc();
    }
    std::string result(quoted);
    sqlite3_free(quoted);
    return result;
}

class SqliteCursor : public TffCursor {
public:
    SqliteCursor(std::unique_ptr<Database> database, const std::string& table)
        : database_(std::move(database)), table_(table) {
        const std::string where = "table " + platform::Quoted(table) + " of alias " +
                                  platform::Quoted(database_->Alias());
        // One read transaction holds the snapshot from the count to the last record.
        database_->Execute("BEGIN", where);
        Statement exists(database_->Prepare(
            "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1", where));
        sqlite3_bind_text(exists.get(), 1, table.c_str(), static_cast<int>(table.size()),
                          SQLITE_TRANSIENT);
        const int found = sqlite3_step(exists.get());
        if (found == SQLITE_DONE) {
            throw EffDatabaseError(ffErr::TableNotFound, where);
        }
        if (found != SQLITE_ROW) {
            database_->Raise(found, where);
        }
        const std::string name = QuotedIdentifier(table);
        Statement count(database_->Prepare("SELECT count(*) FROM " + name, where));
        const int counted = sqlite3_step(count.get());
        if (counted != SQLITE_ROW) {
            database_->Raise(counted, where);
        }
        recordCount_ = sqlite3_column_int64(count.get(), 0);
        rows_.reset(database_->Prepare("SELECT * FROM " + name, where));
        const int columns = sqlite3_column_count(rows_.get());
        for (int i = 0; i < columns; ++i) {
            const char* declared = sqlite3_column_decltype(rows_.get(), i);
            fieldDefs_.push_back({sqlite3_column_name(rows_.get(), i),
                                  FieldTypeForDeclaredType(declared != nullptr ? declared : "")});
        }
        where_ = where;
    }

    ~SqliteCursor() override {
        rows_.reset();
        sqlite3_exec(database_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    const std::vector<TffFieldDef>& FieldDefs() const override { return fieldDefs_; }
    std::int64_t RecordCount() override { return recordCount_; }

    bool Fetch() override {
        const int result = sqlite3_step(rows_.get());
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result == SQLITE_DONE) {
            return false;
        }
        database_->Raise(result, where_);
    }

    TffValue Value(int field) const override {
        // One look-up of the column, then its value read directly: the connection is used by
        // one thread (NOMUTEX), which is what reading an unprotected value asks for.
        sqlite3_value* column = sqlite3_column_value(rows_.get(), field);
        TffValue value;
        switch (sqlite3_value_type(column)) {
        case SQLITE_INTEGER:
            value.kind = TffValue::Kind::Integer;
            value.integer = sqlite3_value_int64(column);
            break;
        case SQLITE_FLOAT:
            value.kind = TffValue::Kind::Float;
            value.real = sqlite3_value_double(column);
            break;
        case SQLITE_TEXT: {
            value.kind = TffValue::Kind::Text;
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
            value.bytes = std::string_view(text != nullptr ? text : "",
                                           static_cast<std::size_t>(sqlite3_value_bytes(column)));
            break;
        }
        case SQLITE_BLOB: {
            value.kind = TffValue::Kind::Blob;
            const auto* blob = static_cast<const char*>(sqlite3_value_blob(column));
            value.bytes = std::string_view(blob != nullptr ? blob : "",
                                           static_cast<std::size_t>(sqlite3_value_bytes(column)));
            break;
        }
        default:
            break;
        }
        return value;
    }

    void Restart() override { sqlite3_reset(rows_.get()); }

private:
    std::unique_ptr<Database> database_;
    std::string table_;
    std::string where_;
    Statement rows_;
    std::vector<TffFieldDef> fieldDefs_;
    std::int64_t recordCount_ = 0;
};

class SqliteConnection : public TffServerConnection {
public:
    explicit SqliteConnection(fs::path folder) : folder_(std::move(folder)) {}

    std::vector<std::string> AliasNames() override {
        std::vector<std::pair<std::string, std::size_t>> found; // name, extension rank
        std::error_code error;
        for (fs::directory_iterator it(folder_, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& path = it->path();
            const auto rank = ExtensionRank(path);
            if (rank < kExtensions.size() && platform::IsRegularFile(path.string())) {
                found.emplace_back(path.stem().string(), rank);
            }
        }
        if (error) {
            throw EffDatabaseError(ffErr::ServerNotFound, "data folder " +
                                                              platform::Quoted(folder_.string()) +
                                                              " (" + error.message() + ")");
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> names;
        for (const auto& entry : found) {
            if (names.empty() || names.back() != entry.first) {
                names.push_back(entry.first);
            }
        }
        return names;
    }

    std::vector<std::string> TableNames(const std::string& alias) override {
        Database database(AliasPath(alias), alias);
        const std::string where = "alias " + platform::Quoted(alias);
        Statement names(database.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                                         "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                         where));
        std::vector<std::string> tables;
        int result = sqlite3_step(names.get());
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            database.Raise(result, where);
        }
        for (; result == SQLITE_ROW; result = sqlite3_step(names.get())) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0));
            tables.emplace_back(text != nullptr ? text : "");
        }
        return tables;
    }

    std::unique_ptr<TffCursor> OpenTable(const std::string& alias,
                                         const std::string& table) override {
        return std::make_unique<SqliteCursor>(std::make_unique<Database>(AliasPath(alias), alias),
                                              table);
    }

private:
    static std::size_t ExtensionRank(const fs::path& path) {
        const std::string extension = path.extension().string();
        return static_cast<std::size_t>(
            std::find(kExtensions.begin(), kExtensions.end(), extension) - kExtensions.begin());
    }

    std::string AliasPath(const std::string& alias) const {
        // An alias names a file directly in the data folder, nothing else.
        if (!alias.empty() && alias.find('/') == std::string::npos && alias != "." &&
            alias != "..") {
            for (std::string_view extension : kExtensions) {
                const fs::path path = folder_ / (alias + std::string(extension));
                if (platform::IsRegularFile(path.string())) {
                    return path.string();
                }
            }
        }
        throw EffDatabaseError(ffErr::AliasNotFound, platform::Quoted(alias));
    }

    fs::path folder_;
};

} // namespace

SqliteTransport::SqliteTransport(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::unique_ptr<TffServerConnection> SqliteTransport::Connect(const std::string&) {
    std::error_code error;
    if (!fs::is_directory(dataFolder_, error)) {
        throw EffDatabaseError(ffErr::ServerNotFound,
                               "data folder " + platform::Quoted(dataFolder_) + " not found");
    }
    return std::make_unique<SqliteConnection>(dataFolder_);
}

} // namespace dbclient::sqlite
