#pragma once

#include "PgConnection.h"
#include "PgTypes.h"
#include "TffServerEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbclient::postgres {

// One table read in one REPEATABLE READ READ ONLY transaction of its own connection: the
// record count, then a server-side cursor fetched in batches. While one batch is read the
// next is already asked for, so the server works while the caller writes; at most two
// batches are held, whatever the table's size.
class PgCursor : public TffCursor {
public:
    // Rows asked for at most in one batch, and the bytes a batch aims at: rows of large
    // values come in smaller batches.
    static constexpr int kMaxBatchRows = 2000;
    static constexpr int kFirstBatchRows = 64;
    static constexpr std::int64_t kBatchBytes = 8 * 1024 * 1024;

    // Raises TableNotFound when `table` is no table visible on the search path.
    PgCursor(std::unique_ptr<PgConnection> connection, const std::string& alias,
             const std::string& table);
    // Ends the connection, and with it the transaction.
    ~PgCursor() override;

    const std::vector<TffFieldDef>& FieldDefs() const override { return fieldDefs_; }
    std::int64_t RecordCount() override { return recordCount_; }
    bool Fetch() override;
    TffValue Value(int field) const override;
    void Restart() override;

private:
    void Declare();
    // Sends the FETCH of the next batch without waiting for it.
    void RequestBatch(int rows);
    // Waits for the batch asked for; raises the client's error when it failed.
    void TakeBatch();
    int NextBatchRows() const;

    std::unique_ptr<PgConnection> connection_;
    std::string where_;
    std::string cursorSql_;
    std::vector<TffFieldDef> fieldDefs_;
    std::vector<PgDecode> decode_;
    std::int64_t recordCount_ = 0;

    PgResult batch_;
    int batchRows_ = 0;
    int row_ = -1;
    int requestedRows_ = 0; // of the FETCH on its way; 0 when none is
    bool sendFailed_ = false;

    // Decoded bytea values of the current row, valid until the next Fetch.
    mutable std::vector<std::string> bytes_;
    mutable std::vector<std::uint64_t> bytesRow_;
    std::uint64_t rowStamp_ = 1;
};

} // namespace dbclient::postgres
