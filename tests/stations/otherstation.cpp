// Another workstation for tests whose window must be kept waiting while this
// station writes: it locks the address table of the current folder, says
// "locked", and after a delay renames one address (its own lock lets it
// write), says "put <code>" and unlocks. A window that read the address
// before the rename and writes it after must be refused.
//
//   korv_otherstation ADRESSNR NAME DELAY_MS

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"

namespace {

bool number(const char* text, long long& value)
{
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, value);
    return error == std::errc() && at == end;
}

} // namespace

int main(int argc, char** argv)
{
    long long address = 0;
    long long delay = 0;
    if (argc != 4 || !number(argv[1], address) || !number(argv[3], delay) || delay < 0) {
        std::fprintf(stderr, "usage: %s ADRESSNR NAME DELAY_MS\n", argv[0]);
        return 2;
    }
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    core::Tables& t = core::tables();
    runtime::storage::TableFile& file = t.file(core::TableId::Adressen);
    if (const int code = file.open(core::SharedOpenMode); code != 0) {
        std::printf("open %d\n", code);
        return 1;
    }
    if (const int code = file.lock(0); code != 0) {
        std::printf("lock %d\n", code);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    t.ADR.ADRESSNR = address;
    int code = file.get(t.ADR.KEYADRESSNR);
    if (code == 0) {
        t.ADR.NAME = argv[2];
        code = file.put();
    }
    std::printf("put %d\n", code);
    std::fflush(stdout);
    file.unlock();
    file.close();
    return code == 0 ? 0 : 1;
}
