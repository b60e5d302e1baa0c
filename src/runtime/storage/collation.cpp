#include "runtime/storage/collation.h"

#include <cstdint>

#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace runtime::storage {
namespace {

// Secondary strength for keys: letter case is ignored, accents still count.
// Primary strength compares letters alone, without case or accents.
UCollator* openCollator(UCollationStrength strength = UCOL_SECONDARY)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("de", &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setStrength(collator, strength);
    return collator;
}

// A collator of the strength per OS thread (ICU forbids sharing one between
// threads); runtime threads are fibers of one OS thread and may share it.
template <UCollationStrength Strength>
UCollator* threadCollator()
{
    struct Owned {
        UCollator* collator = openCollator(Strength);
        ~Owned() { ucol_close(collator); }
    };
    static thread_local Owned owned;
    return owned.collator;
}

std::string utf8(char32_t c)
{
    std::string text(4, '\0');
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<std::uint8_t*>(text.data()), length, 4, UChar32(c), error);
    text.resize(error ? 0 : std::size_t(length));
    return text;
}

int compare(void* context, int leftLength, const void* left, int rightLength, const void* right)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(static_cast<UCollator*>(context),
        static_cast<const char*>(left), leftLength, static_cast<const char*>(right), rightLength, &status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

void destroy(void* context)
{
    ucol_close(static_cast<UCollator*>(context));
}

} // namespace

bool registerKeyCollation(sqlite3* db)
{
    // One collator per connection: a UCollator must not be shared between OS threads.
    UCollator* collator = openCollator();
    if (!collator)
        return false;
    return sqlite3_create_collation_v2(db, kKeyCollation, SQLITE_UTF8, collator, compare, destroy) == SQLITE_OK;
}

int compareKeyTexts(std::string_view left, std::string_view right)
{
    UCollator* collator = threadCollator<UCOL_SECONDARY>();
    if (!collator)
        return left.compare(right);
    return compare(collator, int(left.size()), left.data(), int(right.size()), right.data());
}

bool beginsWithKeyLetter(std::string_view text, char32_t letter)
{
    if (text.empty())
        return false;
    // The first character; marks after it count for nothing at this strength.
    std::int32_t offset = 0;
    UChar32 first = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), offset, std::int32_t(text.size()), first);
    if (first < 0 || first == U' ')
        return false;
    const std::string typed = utf8(letter);
    UCollator* collator = threadCollator<UCOL_PRIMARY>();
    if (!collator)
        return text.substr(0, std::size_t(offset)) == typed;
    return compare(collator, offset, text.data(), int(typed.size()), typed.data()) == 0;
}

std::string keyLetterStart(char32_t letter)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return utf8(letter);
    const icu::UnicodeString parts = decompose->normalize(icu::UnicodeString(UChar32(letter)), status);
    if (U_FAILURE(status) || parts.isEmpty())
        return utf8(letter);
    // The base letter when all that follows it are accents.
    const UChar32 base = parts.char32At(0);
    for (std::int32_t i = parts.moveIndex32(0, 1); i < parts.length(); i = parts.moveIndex32(i, 1))
        if (u_charType(parts.char32At(i)) != U_NON_SPACING_MARK)
            return utf8(letter);
    return utf8(char32_t(base));
}

std::int32_t keyCollationVersion()
{
    static const std::int32_t version = [] {
        UCollator* collator = openCollator();
        if (!collator)
            return std::int32_t{1};
        UVersionInfo info{};
        ucol_getVersion(collator, info);
        ucol_close(collator);
        std::uint32_t packed = (std::uint32_t(info[0]) << 24) | (std::uint32_t(info[1]) << 16)
            | (std::uint32_t(info[2]) << 8) | std::uint32_t(info[3]);
        packed &= 0x7fffffffu;
        return std::int32_t(packed == 0 ? 1 : packed);
    }();
    return version;
}

} // namespace runtime::storage
