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
//   korv_otherstation rename-lookup TABLE OLD NEW
//   korv_otherstation delete-lookup TABLE VALUE
//     Renames or deletes a category, salutation or title (TABLE is
//     AdressKategorie, Anrede or AnredeTitel) as its form does, carrying the
//     change into every address that has it, and says "renamed <code>" or
//     "deleted <code>".
//   korv_otherstation enter-address
//     Opens the address form for a new address, as "Einfügen" does (the
//     blank address is stored and held while the form is open), says
//     "entering <ADRESSNR>" and waits for a line on its input: "save NAME"
//     types the name and saves, "cancel" gives the address up. Then says
//     "box <caption>: <text>" for every message it was shown and
//     "ended <response>".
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
#include <optional>
#include <string>
#include <thread>

#include <QLineEdit>

#include <iostream>

#include "../support/driver.h"
#include "../support/responder.h"
#include "addresses/adressform.h"
#include "core/forms/controls.h"
#include "core/forms/recordform.h"
#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/ui/scheduler.h"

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
                 "       %s rename-lookup TABLE OLD NEW\n"
                 "       %s delete-lookup TABLE VALUE\n"
                 "       %s enter-address\n"
                 "       %s long-write KATEGORIE NEU\n",
                 program, program, program, program, program, program, program, program, program);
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

// A lookup table, the field its values are in and the key on it.
struct Lookup {
    core::TableId table;
    const char* field;
    const char* key;
};

std::optional<Lookup> lookupTable(const std::string& label)
{
    const Lookup lookups[] = {{core::TableId::AdressKategorie, "KATEGORIE", "KEYKATEGORIE"},
                              {core::TableId::Anrede, "ANREDE", "KEYANREDE"},
                              {core::TableId::AnredeTitel, "TITEL", "KEYANREDETITEL"}};
    for (const Lookup& lookup : lookups)
        if (core::tableLabel(lookup.table) == label)
            return lookup;
    return std::nullopt;
}

// Reads the lookup value `value` as its list does before the form changes
// or deletes it, lets `act` write, and says `what` with the answer.
int changeLookup(const std::string& label, const char* value, const char* what,
                 const std::function<int(core::TableId, st::FieldBase&)>& act)
{
    const auto lookup = lookupTable(label);
    if (!lookup)
        return said("no lookup table", 2);
    return withTable(lookup->table, [&](st::TableFile& file, core::Tables& t) {
        st::Record& record = t.record(lookup->table);
        st::FieldBase& field = *record.findField(lookup->field);
        field.setValue(std::string(value));
        int code = file.get(*record.findKey(lookup->key));
        if (code == 0) {
            core::CaptureOldKey(lookup->table);
            code = act(lookup->table, field);
        }
        return said(what, code);
    });
}

int enterAddress()
{
    namespace ui = runtime::ui;
    namespace af = addresses::AdressForm;
    testsupport::ScriptedResponder responder;
    testsupport::WindowDriver driver;
    int response = -1;
    bool done = false;
    driver.start([&] {
        core::AcquireTable(core::TableId::Adressen);
        response = core::CallForm(core::InsertRecord, addresses::UpdateAdressen);
        core::ReleaseTable(core::TableId::Adressen);
        done = true;
    });
    ui::Window* form = nullptr;
    driver.runUntil([&] {
        form = driver.window(core::QuickWindowLabel);
        return form != nullptr || done;
    });
    driver.settle();
    if (form) {
        const auto* number = qobject_cast<QLineEdit*>(form->control(af::Number)->widget());
        std::printf("entering %s\n", number ? number->text().trimmed().toUtf8().constData() : "?");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        if (line.rfind("save ", 0) == 0) {
            driver.type(*form, af::Name, line.substr(5));
            driver.press(*form, af::Save);
        } else {
            driver.press(*form, af::Cancel);
        }
        driver.runUntil([&] { return done; });
    }
    for (const ui::DialogRequest& box : responder.asked())
        std::printf("box %s: %s\n", box.caption.c_str(), box.text.c_str());
    return said("ended", response);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "enter-address") == 0)
        return enterAddress();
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
    if (argc == 5 && std::strcmp(argv[1], "rename-lookup") == 0)
        return changeLookup(argv[2], argv[3], "renamed", [&](core::TableId table, st::FieldBase& field) {
            field.setValue(std::string(argv[4]));
            return core::UpdateRelated(table, 0) == core::UpdateWritten ? 0 : st::ERRORCODE();
        });
    if (argc == 4 && std::strcmp(argv[1], "delete-lookup") == 0)
        return changeLookup(argv[2], argv[3], "deleted", [](core::TableId table, st::FieldBase&) {
            return core::DeleteRelated(table) == core::ActionDone ? 0 : st::ERRORCODE();
        });
    if (argc == 4 && std::strcmp(argv[1], "long-write") == 0)
        return longWrite(argv[2], argv[3]);
    if (argc == 4 && number(argv[1], address) && number(argv[3], delay) && delay >= 0)
        return renameLocked(address, argv[2], delay);
    return usage(argv[0]);
}
