#include "TffTable.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "TStrings.h"
#include "TffSession.h"
#include "TffWaitHook.h"

#include <climits>
#include <exception>

namespace dbclient {

namespace {

// A table is written to a file of its name and a three-letter extension (".txt"): the name
// must leave room for it within the file system's limit on a name.
constexpr std::size_t kExtensionBytes = 4;

bool CanNameFile(const std::string& table) {
    return !table.empty() && table.find('/') == std::string::npos && table != "." &&
           table != ".." && table.size() + kExtensionBytes <= NAME_MAX;
}

} // namespace

TffTable::TffTable(TffSession& session) : session_(session) {
    session_.Attach(this);
}

TffTable::~TffTable() {
    Close();
    session_.Detach(this);
}

const std::string& TffTable::SessionName() const {
    return session_.SessionName();
}

void TffTable::SetDatabaseName(const std::string& alias) {
    if (!platform::SameTextIgnoringCase(alias, databaseName_)) {
        Close();
    }
    databaseName_ = alias;
}

void TffTable::SetTableName(const std::string& table) {
    Close();
    tableName_ = table;
}

template <class Read> void TffTable::Reading(Read&& read) {
    ++reading_;
    std::exception_ptr failure;
    try {
        read();
    } catch (...) {
        failure = std::current_exception();
    }
    --reading_;
    if (reading_ == 0 && closePending_) {
        closePending_ = false;
        waiting::ClearCancel();
        Close();
        // Whatever the read gave or raised, the table is closed now.
        throw EDatabaseError(SDataSetClosed);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void TffTable::Open() {
    if (Active()) {
        return;
    }
    if (!CanNameFile(tableName_)) {
        throw EffDatabaseError(ffErr::InvalidTableName,
                               "\"" + tableName_ + "\" cannot name a file");
    }
    std::unique_ptr<TffCursor> cursor;
    bool eof = true;
    Reading([&] {
        cursor = session_.OpenTable(databaseName_, tableName_);
        eof = !cursor->Fetch();
    });
    std::vector<std::unique_ptr<TField>> fields;
    const auto& defs = cursor->FieldDefs();
    fields.reserve(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        fields.push_back(CreateField(*this, static_cast<int>(i), defs[i]));
    }
    recordCount_ = cursor->RecordCount();
    eof_ = eof;
    moved_ = false;
    cursor_ = std::move(cursor);
    fields_ = std::move(fields);
}

void TffTable::Close() noexcept {
    if (reading_ > 0) {
        // The cursor is in use further up the stack: give its wait up and close after it.
        closePending_ = true;
        waiting::CancelCurrentWait();
        return;
    }
    cursor_.reset();
    fields_.clear();
    recordCount_ = 0;
    eof_ = true;
    moved_ = false;
}

void TffTable::CheckActive() const {
    if (!Active()) {
        throw EDatabaseError(SDataSetClosed);
    }
}

void TffTable::First() {
    CheckActive();
    if (moved_) {
        Reading([this] {
            cursor_->Restart();
            eof_ = !cursor_->Fetch();
        });
        moved_ = false;
    }
}

void TffTable::Next() {
    CheckActive();
    if (eof_) {
        return;
    }
    moved_ = true;
    Reading([this] { eof_ = !cursor_->Fetch(); });
}

bool TffTable::Eof() const {
    CheckActive();
    return eof_;
}

std::int64_t TffTable::RecordCount() const {
    CheckActive();
    return recordCount_;
}

int TffTable::FieldCount() const {
    CheckActive();
    return static_cast<int>(fields_.size());
}

TField& TffTable::Fields(int index) const {
    CheckActive();
    return *fields_.at(static_cast<std::size_t>(index));
}

TffValue TffTable::CurrentValue(int field) const {
    CheckActive();
    if (eof_) {
        return {};
    }
    return cursor_->Value(field);
}

} // namespace dbclient
