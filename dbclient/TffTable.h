#pragma once

#include "TField.h"
#include "TffServerEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dbclient {

class TffSession;

// The table component: a data set over one table of an alias, read forward in one read-only
// snapshot. Only the current record is held, whatever the size of the table.
class TffTable {
public:
    explicit TffTable(TffSession& session);
    ~TffTable();
    TffTable(const TffTable&) = delete;
    TffTable& operator=(const TffTable&) = delete;

    const std::string& SessionName() const;

    const std::string& DatabaseName() const { return databaseName_; }
    // A name that differs other than in case closes an open table.
    void SetDatabaseName(const std::string& alias);

    const std::string& TableName() const { return tableName_; }
    // Kept whole, as listed. Setting it closes an open table.
    void SetTableName(const std::string& table);

    bool Active() const { return cursor_ != nullptr; }
    // Raises the client's error when the table cannot be opened; a table name that cannot
    // name a file ("/" in it, or too long for a file name with its extension) is refused
    // before anything is read.
    void Open();
    void Close() noexcept;

    void First();
    void Next();
    bool Eof() const;
    std::int64_t RecordCount() const;

    int FieldCount() const;
    TField& Fields(int index) const;

    // The current record's stored value of a field (used by the fields).
    TffValue CurrentValue(int field) const;

private:
    void CheckActive() const;
    // Runs a read of the cursor (which may wait for the server, and run the caller's wait
    // hook meanwhile). A close asked for during it (from the hook) gives the wait up, is done
    // once the read has returned, and ends the read with the closed data set's error.
    template <class Read> void Reading(Read&& read);

    TffSession& session_;
    std::string databaseName_;
    std::string tableName_;
    std::unique_ptr<TffCursor> cursor_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::int64_t recordCount_ = 0;
    bool eof_ = true;
    bool moved_ = false;
    int reading_ = 0;
    bool closePending_ = false;
};

} // namespace dbclient
