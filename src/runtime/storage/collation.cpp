#include "runtime/storage/collation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

namespace runtime::storage {
namespace {

UCollator* openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("de", &status);
    if (U_FAILURE(status))
        return nullptr;
    // Secondary strength: letter case is ignored, accents still count.
    ucol_setStrength(collator, UCOL_SECONDARY);
    return collator;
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
    // A collator per OS thread (ICU forbids sharing one between threads);
    // runtime threads are fibers of one OS thread and may share it.
    struct Owned {
        UCollator* collator = openCollator();
        ~Owned() { ucol_close(collator); }
    };
    static thread_local Owned owned;
    if (!owned.collator)
        return left.compare(right);
    return compare(owned.collator, int(left.size()), left.data(), int(right.size()), right.data());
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
