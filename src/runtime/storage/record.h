#pragma once
// Record buffers declared once.
//
// A table's record type derives from Record and declares its fields, memos and
// keys as members; each member registers itself with its record on
// construction, so the field list, the key list, the schema and the names bound
// for filters all come from that one declaration:
//
//   struct Anrede : Record {
//       Anrede() : Record("Anrede", "ANR", "ANREDE.TPS") {}
//       StringField ANREDE{this, "ANREDE", 10};
//       Key KEYANREDE{this, "KEYANREDE", {&ANREDE}, Key::Primary | Key::Unique | Key::Optional};
//   };
//
// Invariants:
//  - Fields, memos and keys keep the order of declaration.
//  - A text field never holds more characters than its width (longer values
//    are cut) and never holds trailing blanks: the blank padding of a
//    fixed-width text is implied, so comparisons ignore it by construction.
//  - A record is never copied member-wise (the members point at their record);
//    `assign` copies the values of another record of the same type.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/base/variable.h"

namespace runtime::storage {

enum class FieldType { Long, Short, Byte, Real, Decimal, String, CString, Memo };

// A field's value for generic code (filters, export, queues, binding).
using runtime::Value;

class Record;

class FieldBase {
public:
    FieldBase(const FieldBase&) = delete;
    FieldBase& operator=(const FieldBase&) = delete;
    virtual ~FieldBase() = default;

    // The stored name without prefix, in its original spelling ("GEÄNDERTAM").
    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    // Characters of a text or memo, digits of a DECIMAL, bytes otherwise.
    int size() const { return size_; }
    // Decimal places of a DECIMAL, 0 otherwise.
    int places() const { return places_; }
    bool isText() const { return type_ == FieldType::String || type_ == FieldType::CString || type_ == FieldType::Memo; }
    Record& record() const { return *record_; }

    virtual void clear() = 0;
    virtual Value value() const = 0;
    // Converts as the runtime's assignment does: numbers from text by their
    // leading number, text from numbers by their shortest form; cut to width.
    virtual void setValue(const Value& value) = 0;

protected:
    FieldBase(Record* record, std::string name, FieldType type, int size, int places);

private:
    Record* record_;
    std::string name_;
    FieldType type_;
    int size_;
    int places_;
};

// Integer fields: LONG (32 bits), SHORT (16 bits), BYTE (unsigned 8 bits).
template <class T, FieldType Kind>
class IntegerField : public FieldBase {
public:
    IntegerField(Record* record, std::string name) : FieldBase(record, std::move(name), Kind, sizeof(T), 0) {}
    operator T() const { return value_; }
    T get() const { return value_; }
    IntegerField& operator=(T value)
    {
        value_ = value;
        return *this;
    }
    void clear() override { value_ = 0; }
    Value value() const override { return static_cast<std::int64_t>(value_); }
    void setValue(const Value& value) override;

private:
    T value_ = 0;
};

using LongField = IntegerField<std::int32_t, FieldType::Long>;
using ShortField = IntegerField<std::int16_t, FieldType::Short>;
using ByteField = IntegerField<std::uint8_t, FieldType::Byte>;

class RealField : public FieldBase {
public:
    RealField(Record* record, std::string name) : FieldBase(record, std::move(name), FieldType::Real, 8, 0) {}
    operator double() const { return value_; }
    double get() const { return value_; }
    RealField& operator=(double value)
    {
        value_ = value;
        return *this;
    }
    void clear() override { value_ = 0; }
    Value value() const override { return value_; }
    void setValue(const Value& value) override;

private:
    double value_ = 0;
};

// DECIMAL(digits, places): kept as a whole number of the smallest unit, so
// sums and comparisons are exact; values beyond the digits are clamped.
class DecimalField : public FieldBase {
public:
    DecimalField(Record* record, std::string name, int digits, int places)
        : FieldBase(record, std::move(name), FieldType::Decimal, digits, places) {}
    double get() const;
    operator double() const { return get(); }
    DecimalField& operator=(double value);
    std::int64_t units() const { return units_; }
    void setUnits(std::int64_t units);
    void clear() override { units_ = 0; }
    Value value() const override { return get(); }
    void setValue(const Value& value) override;

private:
    std::int64_t units_ = 0;
};

// STRING(n) and CSTRING(n).
class StringField : public FieldBase {
public:
    StringField(Record* record, std::string name, int width, FieldType kind = FieldType::String)
        : FieldBase(record, std::move(name), kind, width, 0) {}
    const std::string& get() const { return value_; }
    operator const std::string&() const { return value_; }
    std::string_view view() const { return value_; }
    StringField& operator=(std::string_view value)
    {
        // Reading a record sets every field: a value that fits, ends in no
        // blank and is no part of the field's own text (nearly every value
        // read) is appended to the emptied value, which costs least.
        const bool within = std::less_equal<const char*>()(value_.data(), value.data())
            && std::less_equal<const char*>()(value.data(), value_.data() + value_.size());
        if (value.size() <= std::size_t(size()) && (value.empty() || value.back() != ' ') && !within) {
            value_.clear();
            value_.append(value);
            return *this;
        }
        return assignFitted(value);
    }
    bool empty() const { return value_.empty(); }
    void clear() override { value_.clear(); }
    Value value() const override { return value_; }
    void setValue(const Value& value) override;

private:
    // Cut to the field's width, trailing blanks dropped.
    StringField& assignFitted(std::string_view value);

    std::string value_;
};

class CStringField : public StringField {
public:
    CStringField(Record* record, std::string name, int width)
        : StringField(record, std::move(name), width, FieldType::CString) {}
    using StringField::operator=;
};

// A text memo of at most `maxLength` characters, stored with its record.
class MemoField : public FieldBase {
public:
    MemoField(Record* record, std::string name, int maxLength);
    const std::string& get() const { return value_; }
    operator const std::string&() const { return value_; }
    MemoField& operator=(std::string_view value);
    void clear() override { value_.clear(); }
    Value value() const override { return value_; }
    void setValue(const Value& value) override;

private:
    std::string value_;
};

class Key {
public:
    enum Attribute : unsigned {
        Duplicates = 0,
        Unique = 1u << 0,
        Optional = 1u << 1, // records whose key fields are all blank or zero are left out
        Primary = 1u << 2,
        CaseSensitive = 1u << 3, // keys ignore letter case unless declared with this
    };

    Key(Record* record, std::string name, std::initializer_list<FieldBase*> fields, unsigned attributes);
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<FieldBase*>& fields() const { return fields_; }
    bool unique() const { return attributes_ & Unique; }
    bool optional() const { return attributes_ & Optional; }
    bool primary() const { return attributes_ & Primary; }
    bool ignoresCase() const { return !(attributes_ & CaseSensitive); }
    Record& record() const { return *record_; }

private:
    Record* record_;
    std::string name_;
    std::vector<FieldBase*> fields_;
    unsigned attributes_;
};

// A field that views filter on by equality (the category of the address
// lists): each key named here is kept once more behind that field, so a
// view filtered by its value reads in the key's order without passing the
// records of other values. Declared after the keys, derived like them.
class FilterLead {
public:
    FilterLead(Record* record, FieldBase* field, std::initializer_list<const Key*> keys);
    FilterLead(const FilterLead&) = delete;
    FilterLead& operator=(const FilterLead&) = delete;

    const FieldBase& field() const { return *field_; }
    const std::vector<const Key*>& keys() const { return keys_; }

private:
    FieldBase* field_;
    std::vector<const Key*> keys_;
};

class Record {
public:
    // `fileName` without extension gets ".TPS"; an empty one is given at run time.
    Record(std::string label, std::string prefix, std::string fileName);
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    virtual ~Record() = default;

    const std::string& label() const { return label_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string fileName);
    // The name exactly as given, for the flat files (dBase, comma-separated,
    // text): ".TPS" is the keyed tables' extension, never theirs.
    void setFlatFileName(std::string fileName) { fileName_ = std::move(fileName); }

    // Data fields in declaration order; memos are listed apart.
    const std::vector<FieldBase*>& fields() const { return fields_; }
    const std::vector<FieldBase*>& memos() const { return memos_; }
    const std::vector<Key*>& keys() const { return keys_; }
    const std::vector<FilterLead*>& filterLeads() const { return filterLeads_; }
    Key* primaryKey() const;

    // By name, without regard to case, with or without the prefix
    // ("ADR:Kategorie", "KATEGORIE"); nullptr when unknown.
    FieldBase* findField(std::string_view name) const;
    Key* findKey(std::string_view name) const;

    // Text fields blank, numbers zero, memos empty.
    void clear();
    // Copies every field and memo of a record of the same declaration.
    void assign(const Record& other);
    // True when every field and memo equals the other record's.
    bool sameValues(const Record& other) const;

private:
    friend class FieldBase;
    friend class Key;
    friend class FilterLead;
    std::string label_;
    std::string prefix_;
    std::string fileName_;
    std::vector<FieldBase*> fields_;
    std::vector<FieldBase*> memos_;
    std::vector<Key*> keys_;
    std::vector<FilterLead*> filterLeads_;
};

// Cuts a text after `width` characters (UTF-8 aware).
std::string_view cutText(std::string_view text, int width);
// Cuts a text to `width` characters and removes trailing blanks.
std::string fitText(std::string_view text, int width);

} // namespace runtime::storage
