/*
 * Implements field, key and record types that register themselves with their Record. The
 * FieldBase, Key and FilterLead constructors each append their object to the record's lists, so
 * the lists follow member declaration order. Setting a field from a generic Value converts and
 * bounds it by type: integers are truncated and clamped, DECIMALs are rounded to whole smallest
 * units within their digits, texts are cut to their width by UTF-8 character and stripped of
 * trailing blanks, and memos are only cut. A Record finds fields and keys by name, with an
 * optional prefix and ignoring ASCII letter case, and copies or compares values position by
 * position.
 */
#include "runtime/storage/record.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>

namespace runtime::storage {
namespace {

// Only ASCII letters are folded; other bytes, including those of UTF-8 characters such as Ä, must
// match exactly.
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

template <class T>
T clampTo(double value)
{
    // NaN and infinities become 0.
    if (!std::isfinite(value))
        return 0;
    // Truncates toward zero before clamping. For SHORT, 40000.7 gives 32767 and -3.9 gives -3; for
    // BYTE, -3 gives 0.
    value = std::trunc(value);
    if (value < double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The largest 64-bit integer is no double: it rounds up to 2^63, which
    // is already out of range.
    if (value >= double(std::numeric_limits<T>::max()) + 1.0)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// 10^n, at most 10^18 (a DECIMAL never has more digits than that holds).
std::int64_t powerOfTen(int n)
{
    // A negative n gives 1, and an n above 18 stops at 10^18, so the product stays within 64 bits.
    std::int64_t p = 1;
    for (int i = 0; i < n && i < 18; ++i)
        p *= 10;
    return p;
}

} // namespace

std::string_view cutText(std::string_view text, int width)
{
    // Cut after `width` UTF-8 characters. Every character takes a byte at
    // least: a text of no more bytes than that is never cut.
    if (width >= 0 && text.size() <= static_cast<std::size_t>(width))
        return text;
    // Reads lead bytes: below 0x80 means one byte, 110xxxxx two, 1110xxxx three and 11110xxx four,
    // while a stray continuation or invalid byte counts as a one-byte character. So "Grüße" cut at
    // 3 keeps "Grü", which is 4 bytes. A negative width yields an empty text.
    std::size_t bytes = 0;
    int characters = 0;
    while (bytes < text.size() && characters < width) {
        unsigned char lead = static_cast<unsigned char>(text[bytes]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text counts with the bytes that remain.
        if (bytes + length > text.size())
            length = text.size() - bytes;
        bytes += length;
        ++characters;
    }
    return text.substr(0, bytes);
}

namespace {

std::string_view fittedView(std::string_view text, int width)
{
    std::string_view kept = cutText(text, width);
    // Only blanks are removed; tabs and line ends stay.
    while (!kept.empty() && kept.back() == ' ')
        kept.remove_suffix(1);
    return kept;
}

} // namespace

std::string fitText(std::string_view text, int width)
{
    return std::string(fittedView(text, width));
}

FieldBase::FieldBase(Record* record, std::string name, FieldType type, int size, int places)
    : record_(record), name_(std::move(name)), type_(type), size_(size), places_(places)
{
    // The field registers from the base constructor, so the record lists it in declaration order.
    // Memos go to their own list, apart from the data fields that make up a record's layout.
    assert(record_);
    if (type == FieldType::Memo)
        record_->memos_.push_back(this);
    else
        record_->fields_.push_back(this);
}

template <class T, FieldType Kind>
void IntegerField<T, Kind>::setValue(const Value& value)
{
    // The value is first made a number by valueToNumber, then truncated and clamped, so 300 set
    // into a BYTE gives 255.
    value_ = clampTo<T>(valueToNumber(value));
}

// setValue is defined in this file, so the three integer widths are instantiated here for other
// files to link against.
template class IntegerField<std::int32_t, FieldType::Long>;
template class IntegerField<std::int16_t, FieldType::Short>;
template class IntegerField<std::uint8_t, FieldType::Byte>;

void RealField::setValue(const Value& value)
{
    value_ = valueToNumber(value);
}

double DecimalField::get() const
{
    // A DECIMAL(7,2) holding 12345 units reads as 123.45.
    return double(units_) / double(powerOfTen(places()));
}

void DecimalField::setUnits(std::int64_t units)
{
    // Clamps symmetrically to the digit count: a DECIMAL(5,2) holds at most 99999 units (999.99)
    // and at least -99999 (-999.99).
    const std::int64_t limit = powerOfTen(size()) - 1;
    units_ = units > limit ? limit : units < -limit ? -limit : units;
}

DecimalField& DecimalField::operator=(double value)
{
    // Scaling rounds half away from zero, so 3.14159 with two places gives 314 units. clampTo
    // keeps huge values within 64 bits before setUnits applies the digit limit.
    const double scaled = std::round(value * double(powerOfTen(places())));
    setUnits(clampTo<std::int64_t>(scaled));
    return *this;
}

void DecimalField::setValue(const Value& value)
{
    *this = valueToNumber(value);
}

StringField& StringField::assignFitted(std::string_view value)
{
    // A part of the field's own text goes through assign, which minds the
    // overlap; any other text is appended to the emptied value.
    const std::string_view kept = fittedView(value, size());
    const std::less_equal<const char*> notAfter;
    // std::less_equal gives a total order even for pointers into unrelated buffers, where plain <=
    // would be unspecified.
    if (notAfter(value_.data(), kept.data()) && notAfter(kept.data(), value_.data() + value_.size())) {
        value_.assign(kept);
    } else {
        value_.clear();
        value_.append(kept);
    }
    return *this;
}

void StringField::setValue(const Value& value)
{
    *this = valueToText(value);
}

MemoField::MemoField(Record* record, std::string name, int maxLength)
    : FieldBase(record, std::move(name), FieldType::Memo, maxLength, 0)
{
}

MemoField& MemoField::operator=(std::string_view value)
{
    // A memo keeps its trailing blanks and line ends; only its length is limited.
    value_.assign(cutText(value, size()));
    return *this;
}

void MemoField::setValue(const Value& value)
{
    *this = valueToText(value);
}

Key::Key(Record* record, std::string name, std::initializer_list<FieldBase*> fields, unsigned attributes)
    : record_(record), name_(std::move(name)), fields_(fields), attributes_(attributes)
{
    // A key must name at least one field; keys are listed in declaration order.
    assert(record_ && !fields_.empty());
    record_->keys_.push_back(this);
}

FilterLead::FilterLead(Record* record, FieldBase* field, std::initializer_list<const Key*> keys)
    : field_(field), keys_(keys)
{
    record->filterLeads_.push_back(this);
}

Record::Record(std::string label, std::string prefix, std::string fileName)
    : label_(std::move(label)), prefix_(std::move(prefix))
{
    // The declared file name goes through the same extension rule as later renames.
    setFileName(std::move(fileName));
}

void Record::setFileName(std::string fileName)
{
    // Only a dot in the last path component counts, so "DATA.D/ADR" becomes "DATA.D/ADR.TPS" while
    // "ADR.DAT" is kept; an empty name stays empty.
    if (!fileName.empty()) {
        const auto slash = fileName.find_last_of("/\\");
        const auto dot = fileName.find('.', slash == std::string::npos ? 0 : slash + 1);
        if (dot == std::string::npos)
            fileName += ".TPS";
    }
    fileName_ = std::move(fileName);
}

Key* Record::primaryKey() const
{
    // Returns the first key flagged Primary in declaration order, or nullptr when none is.
    for (Key* key : keys_)
        if (key->primary())
            return key;
    return nullptr;
}

namespace {
std::string_view withoutPrefix(std::string_view name, std::string_view prefix)
{
    // Without a colon, the whole name is taken as bare. With one, the part before it must equal
    // the prefix ignoring case; otherwise the empty result makes the lookups fail. So
    // "ADR:Kategorie" with prefix ADR gives "Kategorie".
    const auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return name;
    if (!equalNoCase(name.substr(0, colon), prefix))
        return {};
    return name.substr(colon + 1);
}
} // namespace

FieldBase* Record::findField(std::string_view name) const
{
    // An empty name, or one ending in the colon, is never found.
    const std::string_view bare = withoutPrefix(name, prefix_);
    if (bare.empty())
        return nullptr;
    // Data fields are searched before memos, and the first match wins.
    for (FieldBase* field : fields_)
        if (equalNoCase(field->name(), bare))
            return field;
    for (FieldBase* memo : memos_)
        if (equalNoCase(memo->name(), bare))
            return memo;
    return nullptr;
}

Key* Record::findKey(std::string_view name) const
{
    const std::string_view bare = withoutPrefix(name, prefix_);
    if (bare.empty())
        return nullptr;
    for (Key* key : keys_)
        if (equalNoCase(key->name(), bare))
            return key;
    return nullptr;
}

void Record::clear()
{
    for (FieldBase* field : fields_)
        field->clear();
    for (FieldBase* memo : memos_)
        memo->clear();
}

void Record::assign(const Record& other)
{
    // Copying a record onto itself does nothing.
    if (&other == this)
        return;
    // Only the counts are compared. Fields are then paired by position and converted through
    // setValue, so a text copied into a narrower field is cut.
    if (other.fields_.size() != fields_.size() || other.memos_.size() != memos_.size())
        throw std::logic_error("Record::assign between different declarations");
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setValue(other.fields_[i]->value());
    for (std::size_t i = 0; i < memos_.size(); ++i)
        memos_[i]->setValue(other.memos_[i]->value());
}

bool Record::sameValues(const Record& other) const
{
    if (other.fields_.size() != fields_.size() || other.memos_.size() != memos_.size())
        return false;
    // Values compare as variants, so a field holding a different alternative, such as a number
    // against a text, never counts as equal.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->value() != other.fields_[i]->value())
            return false;
    for (std::size_t i = 0; i < memos_.size(); ++i)
        if (memos_[i]->value() != other.memos_[i]->value())
            return false;
    return true;
}

} // namespace runtime::storage
