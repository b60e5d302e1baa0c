// Another workstation for tests of a window against a station in a process
// of its own, on the address tables of the current folder.
//
//   korv_otherstation ADRESSNR NAME DELAY_MS
//     Locks the address table, says "locked", and after the delay renames
//     the address (its own lock lets it write), says "put <code>", unlocks
//     and says "unlocked <nanoseconds>" on the machine's monotonic clock, so
//     a test in another process can tell what came before: a window that
//     read the address before the rename and writes it after must be refused.
//   korv_otherstation delete-address ADRESSNR
//     Deletes the address with all its entries as the program does, and says
//     "deleted <code>".
//   korv_otherstation delete-phone ADRESSNR NUMMER
//   korv_otherstation delete-fax ADRESSNR NUMMER
//     Deletes the address's telephone (fax) entry of that number and says
//     "deleted <code>".
//   korv_otherstation hold-address ADRESSNR
//     Holds the address as a list does before it opens a change or a
//     delete of it, waiting up to a second, says "held <code>" and lets go.
//   korv_otherstation long-write KATEGORIE NEU
//     Gives every address of category KATEGORIE the category NEU inside one
//     transaction, as renaming a category does, says "written <count>" and
//     keeps the transaction open until a line arrives on its input (or the
//     input ends); then commits and says "committed <code>".

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"

namespace {

namespace st = runtime::storage;

bool number(const char* text, long long& value)
{
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end;
}

int usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s ADRESSNR NAME DELAY_MS\n"
                 "       %s delete-address ADRESSNR\n"
                 "       %s delete-phone ADRESSNR NUMMER\n"
                 "       %s delete-fax ADRESSNR NUMMER\n"
                 "       %s hold-address ADRESSNR\n"
                 "       %s long-write KATEGORIE NEU\n",
                 program, program, program, program, program, program);
    return 2;
}

int said(const char* what, int code)
{
    std::printf("%s %d\n", what, code);
    std::fflush(stdout);
    return code == 0 ? 0 : 1;
}

// Opens `table` shared, lets `act` work on it and closes it again; when it
// cannot be opened, says "open <code>".
int withTable(core::TableId table, const std::function<int(st::TableFile&, core::Tables&)>& act)
{
    core::Tables& t = core::tables();
    st::TableFile& file = t.file(table);
    if (const int code = file.open(core::SharedOpenMode); code != 0)
        return said("open", code);
    const int result = act(file, t);
    file.close();
    return result;
}

int renameLocked(long long address, const char* name, long long delay)
{
    return withTable(core::TableId::Adressen, [&](st::TableFile& file, core::Tables& t) {
        if (const int code = file.lock(0); code != 0)
            return said("lock", code);
        std::printf("locked\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        t.ADR.ADRESSNR = std::int32_t(address);
        int code = file.get(t.ADR.KEYADRESSNR);
        if (code == 0) {
            t.ADR.NAME = name;
            code = file.put();
        }
        said("put", code);
        file.unlock();
        const auto unlocked = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("unlocked %lld\n", static_cast<long long>(std::chrono::nanoseconds(unlocked).count()));
        std::fflush(stdout);
        return code == 0 ? 0 : 1;
    });
}

int deleteAddress(long long address)
{
    return withTable(core::TableId::Adressen, [&](st::TableFile& file, core::Tables& t) {
        t.ADR.ADRESSNR = std::int32_t(address);
        int code = file.get(t.ADR.KEYADRESSNR);
        if (code == 0)
            code = core::DeleteRelatedAdressen() == core::ActionDone ? 0 : st::ERRORCODE();
        return said("deleted", code);
    });
}

int holdAddress(long long address)
{
    return withTable(core::TableId::Adressen, [&](st::TableFile& file, core::Tables& t) {
        t.ADR.ADRESSNR = std::int32_t(address);
        file.hold(1);
        const int code = file.get(t.ADR.KEYADRESSNR);
        file.release();
        return said("held", code);
    });
}

std::string clipped(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The entry of `address` in the telephone or fax table (`R`) whose number is `number`.
template <class R>
int deleteNumber(core::TableId table, long long address, const std::string& number)
{
    return withTable(table, [&](st::TableFile& file, core::Tables&) {
        R& r = file.record<R>();
        r.ADRESSNR = std::int32_t(address);
        int code = file.setFrom(r.KEYADRESSNR);
        while (code == 0 && (code = file.next()) == 0 && r.ADRESSNR.get() == address)
            if (clipped(r.NUMMER.get()) == number) {
                code = file.del();
                break;
            }
        if (code == 0 && r.ADRESSNR.get() != address)
            code = st::RecordNotAvailable;
        return said("deleted", code);
    });
}

int longWrite(const std::string& from, const char* to)
{
    return withTable(core::TableId::Adressen, [&](st::TableFile& file, core::Tables& t) {
        if (const int code = st::LOGOUT(2, {&file}); code != 0)
            return said("logout", code);
        t.ADR.clear();
        t.ADR.KATEGORIE = from;
        long count = 0;
        int code = file.setFrom(t.ADR.KEYKATEGORIE);
        while (code == 0 && (code = file.next()) == 0 && clipped(t.ADR.KATEGORIE.get()) == from) {
            t.ADR.KATEGORIE = to;
            code = file.put();
            ++count;
        }
        if (code != 0 && code != st::RecordNotAvailable) {
            st::ROLLBACK();
            return said("written", code);
        }
        std::printf("written %ld\n", count);
        std::fflush(stdout);
        char line[64];
        (void)!std::fgets(line, sizeof line, stdin);
        return said("committed", st::COMMIT());
    });
}

} // namespace

int main(int argc, char** argv)
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    long long address = 0;
    long long delay = 0;
    if (argc == 3 && std::strcmp(argv[1], "delete-address") == 0 && number(argv[2], address))
        return deleteAddress(address);
    if (argc == 3 && std::strcmp(argv[1], "hold-address") == 0 && number(argv[2], address))
        return holdAddress(address);
    if (argc == 4 && std::strcmp(argv[1], "delete-phone") == 0 && number(argv[2], address))
        return deleteNumber<core::AdressPhone>(core::TableId::AdressPhone, address, argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "delete-fax") == 0 && number(argv[2], address))
        return deleteNumber<core::AdressFax>(core::TableId::AdressFax, address, argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "long-write") == 0)
        return longWrite(argv[2], argv[3]);
    if (argc == 4 && number(argv[1], address) && number(argv[3], delay) && delay >= 0)
        return renameLocked(address, argv[2], delay);
    return usage(argv[0]);
}
