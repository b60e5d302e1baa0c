// A station that meets a new folder together with others: started several
// times on one folder, each says "ready" and waits until its input ends, so
// that a test can let them all go at the same moment.
//
//   korv_firstuse tables STATION
//     Opens every table of the program through the guarded opening, as the
//     windows do at first use, then adds the address numbered STATION and a
//     fax entry of it, and says "added <code>".
//   korv_firstuse owner
//     Opens the owner table through the guarded opening and reads the owner
//     record as the owner form does when it opens (making it when the table
//     is empty), and says "owner <outcome> <error code>".
//
// Every message the program would show is printed as "box <caption>: <text>"
// and answered with its default button; a halt prints "halt" and ends the
// process with 3.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/familiendaten.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"

namespace {

namespace st = runtime::storage;
namespace ui = runtime::ui;

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void waitForTheStart()
{
    say("ready");
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

int tables(int station)
{
    core::Tables& t = core::tables();
    for (int id = 0; id < core::CountedTableCount; ++id)
        core::AcquireTable(core::TableId(id));
    t.ADR.clear();
    t.ADR.ADRESSNR = station;
    t.ADR.NAME = "Station " + std::to_string(station);
    int code = t.file(core::TableId::Adressen).add();
    if (code == st::NoError) {
        t.ADRFAX.clear();
        t.ADRFAX.ADRESSNR = station;
        t.ADRFAX.NUMMER = std::to_string(station);
        code = t.file(core::TableId::AdressFax).add();
    }
    say("added " + std::to_string(code));
    for (int id = core::CountedTableCount - 1; id >= 0; --id)
        core::ReleaseTable(core::TableId(id));
    return code == st::NoError ? 0 : 1;
}

int owner()
{
    core::AcquireTable(core::TableId::Familie);
    const int outcome = core::ReadOwnerRecord();
    say("owner " + std::to_string(outcome) + " " + std::to_string(st::ERRORCODE()));
    core::ReleaseTable(core::TableId::Familie);
    return outcome == core::OwnerRead ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    ui::setDialogHook([](const std::shared_ptr<ui::PendingDialog>& box) {
        say("box " + box->request().caption + ": " + box->request().text);
        box->answer(box->request().defaultButton);
    });
    ui::setHaltHandler([](int) {
        say("halt");
        std::fflush(stdout);
        ::_exit(3);
    });
    int station = 0;
    if (argc == 3 && std::strcmp(argv[1], "tables") == 0
        && std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), station).ec == std::errc() && station > 0) {
        waitForTheStart();
        return tables(station);
    }
    if (argc == 2 && std::strcmp(argv[1], "owner") == 0) {
        waitForTheStart();
        return owner();
    }
    std::fprintf(stderr, "usage: %s tables STATION\n       %s owner\n", argv[0], argv[0]);
    return 2;
}
