#pragma once

#include "TffServerEngine.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
struct TDateTimeParts;
}

namespace dbclient {

class TffTable;

// A field of an open table: its name, and the text of its value in the current record.
// The field classes follow the data-set layer's; a blob field is one whose class derives from
// TBlobField.
class TField {
public:
    TField(const TffTable& table, int index, std::string name, TFieldType type);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Index() const { return index_; }
    bool IsNull() const;
    // Whether the field's class is a blob class (TBlobField or one derived from it).
    virtual bool IsBlob() const { return false; }

    // The value text; empty for a null value.
    std::string AsString() const;
    // Appends the value text to `out`.
    void AppendText(std::string& out) const;

protected:
    // Appends the text of a value that is not null.
    virtual void AppendValue(const TffValue& value, std::string& out) const = 0;
    TffValue CurrentValue() const;
    // Raises the data-set layer's error for a value that does not fit this field.
    [[noreturn]] void Mismatch(const TffValue& value, const char* expected) const;

private:
    const TffTable& table_;
    int index_;
    std::string name_;
    TFieldType type_;
};

class TStringField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};

class TIntegerField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};
class TSmallintField : public TIntegerField {
    using TIntegerField::TIntegerField;
};
class TWordField : public TIntegerField {
    using TIntegerField::TIntegerField;
};
class TAutoIncField : public TIntegerField {
    using TIntegerField::TIntegerField;
};
class TLargeintField : public TIntegerField {
    using TIntegerField::TIntegerField;
};

class TBooleanField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};

class TFloatField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};
class TCurrencyField : public TFloatField {
    using TFloatField::TFloatField;
};

// Exact decimals: every stored digit is kept.
class TBCDField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};
class TFMTBCDField : public TBCDField {
    using TBCDField::TBCDField;
};

class TDateTimeField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
    platform::TDateTimeParts Parts(const TffValue& value, const char* expected) const;
};
class TDateField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};
class TTimeField : public TDateTimeField {
public:
    using TDateTimeField::TDateTimeField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};

// Raw bytes, as many as the value holds.
class TBytesField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};
class TVarBytesField : public TBytesField {
    using TBytesField::TBytesField;
};

// Values of no declared type: the text of whatever is stored.
class TVariantField : public TField {
public:
    using TField::TField;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;
};

// Blob kinds: their value is handed over as bytes.
class TBlobField : public TField {
public:
    using TField::TField;
    bool IsBlob() const final { return true; }
    // The bytes of the value; empty for null. Valid until the table moves.
    std::string_view AsBytes() const;

protected:
    void AppendValue(const TffValue& value, std::string& out) const override;

private:
    mutable std::string numberText_;
};
class TMemoField : public TBlobField {
    using TBlobField::TBlobField;
};
class TGraphicField : public TBlobField {
    using TBlobField::TBlobField;
};

// The field class for a field type.
std::unique_ptr<TField> CreateField(const TffTable& table, int index, const TffFieldDef& def);

inline bool IsBlobField(const TField& field) {
    return field.IsBlob();
}

} // namespace dbclient
