#include "TffTable.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "TStrings.h"
#include "TffSession.h"

namespace dbclient {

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

void TffTable::Open() {
    if (Active()) {
        return;
    }
    if (tableName_.empty() || tableName_.find('/') != std::string::npos || tableName_ == "." ||
        tableName_ == "..") {
        throw EffDatabaseError(ffErr::InvalidTableName,
                               "\"" + tableName_ + "\" cannot name a file");
    }
    std::unique_ptr<TffCursor> cursor = session_.OpenTable(databaseName_, tableName_);
    std::vector<std::unique_ptr<TField>> fields;
    const auto& defs = cursor->FieldDefs();
    fields.reserve(defs.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        fields.push_back(CreateField(*this, static_cast<int>(i), defs[i]));
    }
    recordCount_ = cursor->RecordCount();
    eof_ = !cursor->Fetch();
    moved_ = false;
    cursor_ = std::move(cursor);
    fields_ = std::move(fields);
}

void TffTable::Close() noexcept {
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
        cursor_->Restart();
        eof_ = !cursor_->Fetch();
        moved_ = false;
    }
}

void TffTable::Next() {
    CheckActive();
    if (eof_) {
        return;
    }
    moved_ = true;
    eof_ = !cursor_->Fetch();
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
