// Views: key order, filters over bound names, a joined second table,
// positions, and what a bad filter gives.

#include <sqlite3.h>

#include <functional>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "runtime/storage/bind.h"
#include "runtime/storage/view.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
using Strings = std::vector<std::string>;

// A phone table whose ADRESSNR points at the NR of People. Its key allows duplicate and blank
// values. It serves as the leading table of the join test.
struct Phones : Record {
    Phones() : Record("Phones", "PHO", "PHONES") {}
    LongField ADRESSNR{this, "ADRESSNR"};
    StringField NUMMER{this, "NUMMER", 25};
    Key KEYADRESSNR{this, "KEYADRESSNR", {&ADRESSNR}, Key::Duplicates | Key::Optional};
};

// Six people, numbered 1 to 6: Meier/Kunde/1.5, Abel/Lieferant/2, meier/Kunde/0, Zorn/kunde/3.25,
// Berg/(blank)/10 and MEIER/Kunde/7. Case variants and the blank company are what the filters and
// orders below tell apart.
struct Views : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile people{p};
    void SetUp() override
    {
        createAndOpen(people);
        struct Row {
            const char* name;
            const char* firma;
            double rate;
        } rows[] = {{"Meier", "Kunde", 1.5}, {"Abel", "Lieferant", 2}, {"meier", "Kunde", 0},
                    {"Zorn", "kunde", 3.25}, {"Berg", "", 10}, {"MEIER", "Kunde", 7}};
        // The rows are streamed and then flushed, so every view opened later sees all six.
        people.stream();
        int nr = 0;
        for (const auto& row : rows) {
            p.clear();
            p.NR = ++nr;
            p.NAME = row.name;
            p.FIRMA = row.firma;
            p.RATE = row.rate;
            ASSERT_EQ(people.add(), NoError);
        }
        people.flush();
        // Each test's BIND calls land in this scope. TearDown pops it, so bound variables do not
        // outlive the test's locals.
        PushBindScope();
    }
    void TearDown() override { PopBindScope(); }

    // Collects "NAME/NR" until the first non-NoError result and requires that result to be
    // RecordNotAvailable, so an error cannot pass as a normal end.
    Strings read(View& view, bool forward = true)
    {
        Strings names;
        while ((forward ? view.next() : view.previous()) == NoError)
            names.push_back(p.NAME.get() + "/" + std::to_string(p.NR.get()));
        EXPECT_EQ(ERRORCODE(), RecordNotAvailable);
        return names;
    }
};

// An optional key's order leaves blank keys out; a view that must deliver
// every record reads them first (by record number), in both directions, and
// its filter still applies to them.
TEST_F(Views, IncludedBlankKeysComeFirstInBothDirections)
{
    p.clear();
    p.NR = 7;
    p.NAME = "Adam";
    // Adam gets record number 7 with a blank company, giving the optional key two blank records.
    ASSERT_EQ(people.add(), NoError); // a second blank company, after Berg
    people.set(p.KEYFIRMA);
    View plain(people);
    ASSERT_EQ(plain.open(), NoError);
    // Without blanks, the optional KEYFIRMA order gives 5 of the 7 records: Berg and Adam are left
    // out.
    EXPECT_EQ(read(plain).size(), 5u);

    people.set(p.KEYFIRMA);
    View every(people);
    every.setIncludeBlankKeys(true);
    ASSERT_EQ(every.open(), NoError) << FILEERROR();
    const Strings forward = read(every);
    // Blanks come first by record number: Berg 5, then Adam 7. After them come the companies, with
    // Kunde and kunde compared alike and ties in record number order (1, 3, 4, 6), then Lieferant.
    EXPECT_EQ(forward, (Strings{"Berg/5", "Adam/7", "Meier/1", "meier/3", "Zorn/4", "MEIER/6", "Abel/2"}));
    every.close();
    ASSERT_EQ(every.open(), NoError);
    // Reading backwards gives the exact reverse, so the blank records come last.
    EXPECT_EQ(read(every, false), Strings(forward.rbegin(), forward.rend()));
    every.close();

    // Reading on from a position inside the blanks, and a filter over them.
    ASSERT_EQ(every.open(), NoError);
    ASSERT_EQ(every.next(), NoError);
    // The position taken after the first next() stands on Berg, the first blank record.
    const std::string onBerg = every.position();
    every.close();
    ASSERT_EQ(every.open(), NoError);
    ASSERT_EQ(every.reset(onBerg), NoError);
    // After reset to Berg's position, reading gives all 7 records, so reading on includes Berg
    // itself.
    EXPECT_EQ(read(every).size(), 7u);
    every.close();
    every.setFilter("PEO:Name <> 'Berg'");
    ASSERT_EQ(every.open(), NoError);
    // The filter also applies to the blank records: Berg drops out and Adam becomes the first.
    EXPECT_EQ(read(every).front(), "Adam/7");
}

// RECORDS counts what the file holds, whatever order or filter is in use.
TEST_F(Views, RecordsCountsTheFile)
{
    EXPECT_EQ(people.records(), 6);
    ASSERT_EQ(people.get(std::int64_t(2)), NoError);
    ASSERT_EQ(people.del(), NoError);
    EXPECT_EQ(people.records(), 5);
    people.close();
    // On a closed file records() gives 0 and sets an error code.
    EXPECT_EQ(people.records(), 0);
    EXPECT_NE(ERRORCODE(), NoError);
}

TEST_F(Views, FilterOverABoundVariableInTheKeyOrderOfTheLastSet)
{
    std::string category = "Kunde";
    BIND("CurrCategory", category);
    people.set(p.KEYNAME);
    View view(people);
    // Equality is exact: "kunde" (Zorn) does not match "Kunde". The order is KEYNAME's, because
    // that was the key of the last set().
    view.setFilter("PEO:Firma = CurrCategory");
    ASSERT_EQ(view.open(), NoError) << FILEERROR();
    EXPECT_EQ(read(view), (Strings{"Meier/1", "meier/3", "MEIER/6"}));
    // The value is taken at OPEN; the filter is set again before every OPEN.
    view.close();
    category = "Lieferant";
    // The reopen takes the variable's new value "Lieferant", so the backwards read yields only
    // Abel.
    ASSERT_EQ(view.open(), NoError);
    EXPECT_EQ(read(view, false), (Strings{"Abel/2"}));
    view.close();
    view.setFilter("");
    people.set();
    ASSERT_EQ(view.open(), NoError);
    // An empty filter after a plain set() gives all six records.
    EXPECT_EQ(read(view).size(), 6u);
}

TEST_F(Views, FilterLanguageInSql)
{
    std::int32_t current = 3;
    // The bound name, colons included, is used as it stands in the filter of the first case.
    BIND("BRW2::Sort1:Reset:PEO:NR", current);
    struct Case {
        const char* filter;
        Strings expected;
    } cases[] = {
        {"PEO:NR = BRW2::Sort1:Reset:PEO:NR", {"meier/3"}},
        {"UPPER(PEO:NAME) = 'MEIER' AND NOT (PEO:NR = 1)", {"meier/3", "MEIER/6"}},
        {"PEO:RATE >= 3 OR PEO:FIRMA = 'Lieferant'", {"Abel/2", "Berg/5", "MEIER/6", "Zorn/4"}},
        {"(PEO:FIRMA = 'Kunde' OR PEO:FIRMA = 'kunde') AND PEO:RATE < 2", {"Meier/1", "meier/3"}},
        {"PEO:FIRMA", {"Abel/2", "Meier/1", "meier/3", "MEIER/6", "Zorn/4"}},
        {"PEO:NAME = 'Nobody'", {}},
        // Equality through the case-blind index of an optional key stays exact,
        // and a blank value still finds the records that key leaves out.
        {"PEO:FIRMA = 'Kunde'", {"Meier/1", "meier/3", "MEIER/6"}},
        {"PEO:FIRMA = 'KUNDE'", {}},
        {"PEO:FIRMA = ''", {"Berg/5"}},
        {"PEO:NR = 'no number'", {}},
    };
    // All cases read in KEYNAME order: Abel, Berg, Meier, meier, MEIER, Zorn, with equal names
    // compared alike and ordered by record number.
    people.set(p.KEYNAME);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        View view(people);
        view.setFilter(c.filter);
        ASSERT_EQ(view.open(), NoError) << FILEERROR();
        EXPECT_EQ(read(view), c.expected);
    }
}

// Steps of SQLite's virtual machine over all statements of a connection
// since the last call (the counters are cleared on reading).
int virtualMachineSteps(sqlite3* db)
{
    // The reset flag 1 makes each read also zero the statement's step counter. One call therefore
    // discards earlier steps, and the next call counts only what ran in between.
    int steps = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt))
        steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    return steps;
}

TEST_F(Views, SelectiveFilterReadsOnlyMatchingRecordsInAnyOrder)
{
    // Many records, few of them matching: a scan would take at least one
    // step per record.
    constexpr int kRecords = 3000;
    people.stream();
    // 2994 more records. Only NR 1000, 2000 and 3000 get "Selten", so the filter matches 3 of
    // about 3000.
    for (int nr = 7; nr <= kRecords; ++nr) {
        p.clear();
        p.NR = nr;
        p.NAME = "Name" + std::to_string(nr % 97);
        p.FIRMA = nr % 1000 == 0 ? "Selten" : "Haeufig";
        ASSERT_EQ(people.add(), NoError);
    }
    people.flush();
    std::string wanted = "Selten";
    BIND("Wanted", wanted);
    // The raw SQLite connection of the table, used only to read step counters.
    sqlite3* db = people.ownDatabase()->handle();
    struct Case {
        const char* what;
        const Key* order;
        const char* filter;
        std::size_t matches;
    } cases[] = {
        {"order of the filtered key", &p.KEYFIRMA, "PEO:FIRMA = Wanted", 3},
        {"order of another key", &p.KEYNAME, "PEO:FIRMA = Wanted", 3},
        {"file order", nullptr, "PEO:FIRMA = Wanted", 3},
        {"number key in another order", &p.KEYNAME, "PEO:NR = 2000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.order)
            people.set(*c.order);
        else
            people.set();
        View view(people);
        view.setFilter(c.filter);
        ASSERT_EQ(view.open(), NoError) << FILEERROR();
        // Discards the steps of the open. The count at the end covers the forward read, the reopen
        // and the backward read together.
        virtualMachineSteps(db);
        EXPECT_EQ(read(view).size(), c.matches);
        view.close();
        ASSERT_EQ(view.open(), NoError);
        EXPECT_EQ(read(view, false).size(), c.matches);
        // Both passes over three matches must take fewer steps than there are records, which a
        // full scan could not.
        EXPECT_LT(virtualMachineSteps(db), kRecords);
    }
}

// The people again, with their company as a filter lead of the name and
// number orders.
struct LedPeople : Record {
    // The same fields and keys as People, in its own file. The FilterLead ties FIRMA to KEYNR and
    // KEYNAME; the test below measures its effect on reading those orders under a FIRMA filter.
    LedPeople() : Record("People", "PEO", "LEDPEOPLE.TPS") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 20};
    StringField FIRMA{this, "FIRMA", 20};
    Key KEYNR{this, "KEYNR", {&NR}, Key::Primary | Key::Unique | Key::Optional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, Key::Duplicates};
    Key KEYFIRMA{this, "KEYFIRMA", {&FIRMA}, Key::Duplicates | Key::Optional};
    FilterLead FIRMALEAD{this, &FIRMA, {&KEYNR, &KEYNAME}};
};

TEST_F(Views, AFilterLeadReadsAPageOfACommonValueInKeyOrderWithoutPassingTheRest)
{
    // A third of the records match: without the lead, every page sorts all
    // of them; with it, a page costs about its own rows.
    constexpr int kRecords = 3000;
    LedPeople led;
    TableFile ledFile{led};
    createAndOpen(ledFile);
    people.stream();
    ledFile.stream();
    for (int nr = 7; nr <= kRecords; ++nr) {
        const std::string name = "Name" + std::to_string((nr * 7919) % 1009);
        // Exactly "Haeufig" is every third record, 998 of NR 7 to 3000. "haeufig" differs in case
        // and is not matched by the exact filter.
        const char* firma = nr % 3 == 0 ? "Haeufig" : nr % 3 == 1 ? "haeufig" : "Selten";
        p.clear();
        p.NR = nr;
        p.NAME = name;
        p.FIRMA = firma;
        ASSERT_EQ(people.add(), NoError);
        led.clear();
        led.NR = nr;
        led.NAME = name;
        led.FIRMA = firma;
        ASSERT_EQ(ledFile.add(), NoError);
    }
    // Both files are flushed before any view is opened on them.
    people.flush();
    ledFile.flush();
    std::string wanted = "Haeufig";
    BIND("Wanted", wanted);
    // Opens a view with the FIRMA filter in the given order. It zeroes the counters after open,
    // reads at most 25 records forward or back and returns them, with the steps those reads cost
    // in *steps.
    const auto pageOf = [&](TableFile& file, const Key& order, StringField& name, LongField& nr, bool forward,
                            int* steps) {
        file.set(order);
        View view(file);
        view.setFilter("PEO:FIRMA = Wanted");
        EXPECT_EQ(view.open(), NoError) << FILEERROR();
        sqlite3* db = file.ownDatabase()->handle();
        virtualMachineSteps(db);
        Strings page;
        for (int i = 0; i < 25 && (forward ? view.next() : view.previous()) == NoError; ++i)
            page.push_back(name.get() + "/" + std::to_string(nr.get()));
        *steps = virtualMachineSteps(db);
        return page;
    };
    const struct {
        const char* what;
        const Key* plainOrder;
        const Key* ledOrder;
        bool forward;
    } cases[] = {
        {"name order, first page", &p.KEYNAME, &led.KEYNAME, true},
        {"name order, last page", &p.KEYNAME, &led.KEYNAME, false},
        {"number order, an optional key", &p.KEYNR, &led.KEYNR, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int plainSteps = 0, ledSteps = 0;
        const Strings plain = pageOf(people, *c.plainOrder, p.NAME, p.NR, c.forward, &plainSteps);
        const Strings fast = pageOf(ledFile, *c.ledOrder, led.NAME, led.NR, c.forward, &ledSteps);
        ASSERT_EQ(plain.size(), 25u);
        // The six fixture people have no "Haeufig" company, so both files must give the same 25
        // records in the same order.
        EXPECT_EQ(fast, plain) << "the same records in the same order";
        EXPECT_GT(plainSteps, kRecords) << "without the lead the page passes every match";
        // With the lead a page costs fewer steps than the 998 matches, so it cannot have passed
        // all of them.
        EXPECT_LT(ledSteps, kRecords / 3);
    }
    // ledFile is closed here, before the test's locals go away.
    ledFile.close();
}

TEST_F(Views, BadFiltersFailAtOpen)
{
    struct Case {
        const char* filter;
    } cases[] = {{"PEO:NAME = "}, {"(PEO:NAME = 'a'"}, {"Unknown = 1"}, {"PEO:NAME = 'x' AND ADR:ORT = 'y'"}, {"'unterminated"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        View view(people);
        view.setFilter(c.filter);
        EXPECT_EQ(view.open(), FileSystemError);
        EXPECT_NE(FILEERROR().find("invalid filter"), std::string::npos) << FILEERROR();
        EXPECT_FALSE(view.isOpen());
        // The failed open leaves the view closed, and next() on it reports FileSystemError rather
        // than RecordNotAvailable.
        EXPECT_EQ(view.next(), FileSystemError);
    }
}

// OPEN starts where the table was placed in the view's order: SET key, key
// at the first record at or after the buffer's key value, RESET key at that
// very record, a plain SET key at the start.
TEST_F(Views, OpenStartsWhereTheTableWasPlaced)
{
    View view(people);
    // The filter drops Berg, leaving Abel, Meier, meier, MEIER and Zorn in name order.
    view.setFilter("PEO:FIRMA <> ''");
    people.set(p.KEYNAME);
    ASSERT_EQ(view.open(), NoError);
    std::string third;
    while (view.next() == NoError)
        if (p.NR.get() == 3)
            third = view.position();
    view.close();
    ASSERT_FALSE(third.empty());
    struct Case {
        const char* name;
        std::function<void()> place;
        Strings forward;
        Strings backward;
    } cases[] = {
        {"set from a key value", [&] { p.NAME = "Mei"; people.setFrom(p.KEYNAME); },
         {"Meier/1", "meier/3", "MEIER/6", "Zorn/4"}, {"Abel/2"}},
        {"set from beyond the last key", [&] { p.NAME = "Zz"; people.setFrom(p.KEYNAME); }, {},
         {"Zorn/4", "MEIER/6", "meier/3", "Meier/1", "Abel/2"}},
        {"reset the key to a record", [&] { people.reset(p.KEYNAME, third); },
         {"meier/3", "MEIER/6", "Zorn/4"}, {"meier/3", "Meier/1", "Abel/2"}},
        {"set the key", [&] { p.NAME = "Mei"; people.set(p.KEYNAME); },
         {"Abel/2", "Meier/1", "meier/3", "MEIER/6", "Zorn/4"}, {"Zorn/4", "MEIER/6", "meier/3", "Meier/1", "Abel/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool forward : {true, false}) {
            // place() runs before each open, because an open is positioned by the table's
            // placement at that moment.
            c.place();
            ASSERT_EQ(view.open(), NoError) << FILEERROR();
            EXPECT_EQ(read(view, forward), forward ? c.forward : c.backward);
            view.close();
        }
    }
}

TEST_F(Views, PositionResetAndRegetInARunOfEqualKeys)
{
    people.set(p.KEYNAME);
    View view(people);
    view.setFilter("PEO:FIRMA <> ''");
    ASSERT_EQ(view.open(), NoError);
    Strings seen;
    Strings positions;
    while (view.next() == NoError) {
        seen.push_back(p.NAME.get() + "/" + std::to_string(p.NR.get()));
        positions.push_back(view.position());
    }
    ASSERT_EQ(seen, (Strings{"Abel/2", "Meier/1", "meier/3", "MEIER/6", "Zorn/4"}));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(positions[i]);
        // reset puts the view back so that the next next() returns the record of that position,
        // even within the run Meier, meier, MEIER.
        ASSERT_EQ(view.reset(positions[i]), NoError);
        ASSERT_EQ(view.next(), NoError);
        EXPECT_EQ(p.NAME.get() + "/" + std::to_string(p.NR.get()), seen[i]);
        p.clear();
        // The buffer is cleared first, so the check shows that reget loaded the record itself.
        ASSERT_EQ(view.reget(positions[i]), NoError);
        EXPECT_EQ(p.NAME.get() + "/" + std::to_string(p.NR.get()), seen[i]);
    }
    // A record deleted meanwhile: RESET continues at its place.
    ASSERT_EQ(view.reget(positions[2]), NoError);
    // reget loaded meier/3, so del() removes that record.
    ASSERT_EQ(people.del(), NoError);
    // Its position still works for reset, which goes on with the next record, MEIER/6. reget of
    // the same position then finds nothing.
    ASSERT_EQ(view.reset(positions[2]), NoError);
    EXPECT_EQ(read(view), (Strings{"MEIER/6", "Zorn/4"}));
    EXPECT_EQ(view.reget(positions[2]), RecordNotAvailable);
}

TEST_F(Views, ReadRecordIsTheTablesCurrentForPutAndWatch)
{
    people.set(p.KEYNAME);
    View view(people);
    ASSERT_EQ(view.open(), NoError);
    // watch() lets the put below notice another station's change to the record just read.
    ASSERT_EQ(view.watch(), NoError);
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(p.NAME.get(), "Abel");
    Workstation other;
    other([](TableFile& f, People& q) {
        ASSERT_EQ(f.open(), NoError);
        ASSERT_EQ(f.get(2), NoError);
        q.NAME = "Aaron";
        ASSERT_EQ(f.put(), NoError);
    });
    p.NAME = "Abeling";
    // The other station renamed record 2 to Aaron after the view read it, so the put of the stale
    // buffer is refused.
    EXPECT_EQ(people.put(), RecordChangedByAnotherStation);
    ASSERT_EQ(view.next(), NoError);
    // The view goes on from its own place to Berg rather than moving to Aaron. The put of Berg
    // succeeds, and record 5 then reads "Burg".
    EXPECT_EQ(p.NAME.get(), "Berg");
    p.NAME = "Burg";
    EXPECT_EQ(people.put(), NoError);
    ASSERT_EQ(people.get(5), NoError);
    EXPECT_EQ(p.NAME.get(), "Burg");
}

TEST_F(Views, ReadingOnSeesWhatAnotherStationWroteMeanwhile)
{
    people.set(p.KEYNAME);
    View view(people);
    ASSERT_EQ(view.open(), NoError);
    ASSERT_EQ(view.next(), NoError);
    ASSERT_EQ(view.next(), NoError);
    EXPECT_EQ(p.NAME.get(), "Berg");
    Workstation other;
    other([](TableFile& f, People& q) {
        ASSERT_EQ(f.open(), NoError);
        ASSERT_EQ(f.get(3), NoError); // meier
        ASSERT_EQ(f.del(), NoError);
        ASSERT_EQ(f.get(4), NoError); // Zorn
        q.NAME = "Lang";
        ASSERT_EQ(f.put(), NoError);
    });
    // Changes made after the view opened show up: meier/3 is gone, and Zorn renamed Lang now sorts
    // between Berg and Meier.
    EXPECT_EQ(read(view), (Strings{"Lang/4", "Meier/1", "MEIER/6"}));
}

TEST_F(Views, JoinedSecondTableWithChosenFields)
{
    Phones ph;
    TableFile phones(ph);
    createAndOpen(phones);
    struct Row {
        int address;
        const char* number;
    } rows[] = {{6, "0611-6"}, {1, "030-1"}, {1, "030-1b"}, {99, "orphan"}};
    for (const auto& row : rows) {
        ph.ADRESSNR = row.address;
        ph.NUMMER = row.number;
        ASSERT_EQ(phones.add(), NoError);
    }
    std::int32_t wanted = 1;
    BIND("Wanted", wanted);

    // Each phone with its address's name; an orphan gets a cleared buffer.
    phones.set(ph.KEYADRESSNR);
    View byPhone(phones);
    // Each phone row is matched to the person whose KEYNR equals the phone's ADRESSNR.
    byPhone.join(people, p.KEYNR, {&ph.ADRESSNR});
    // Only the fields listed here are filled. The FIRMA check below relies on that.
    byPhone.project({&ph.NUMMER, &ph.ADRESSNR, &p.NAME});
    ASSERT_EQ(byPhone.open(), NoError) << FILEERROR();
    Strings rowsRead;
    p.FIRMA = "untouched";
    while (byPhone.next() == NoError)
        rowsRead.push_back(ph.NUMMER.get() + ":" + p.NAME.get());
    // In KEYADRESSNR order 1, 1, 6, 99. The orphan gets an empty NAME because its person buffer is
    // cleared.
    EXPECT_EQ(rowsRead, (Strings{"030-1:Meier", "030-1b:Meier", "0611-6:MEIER", "orphan:"}));
    EXPECT_EQ(p.FIRMA.get(), "untouched"); // not a chosen field
    byPhone.close();

    // A filter over fields of both tables and a bound value.
    byPhone.setFilter("PHO:ADRESSNR = Wanted AND PEO:NAME = 'Meier' AND PHO:NUMMER <> '030-1'");
    ASSERT_EQ(byPhone.open(), NoError) << FILEERROR();
    ASSERT_EQ(byPhone.next(), NoError);
    EXPECT_EQ(ph.NUMMER.get(), "030-1b");
    EXPECT_EQ(byPhone.next(), RecordNotAvailable);
}

// Reading one number field of a whole view at once gives what reading it
// record by record gives, in the view's order, from where the view stands,
// across the slices it reads in (runs of equal names longer than a slice
// included), and leaves the view at its end and the record buffer alone.
TEST_F(Views, ANumberFieldReadAtOnceIsWhatReadingRecordByRecordGives)
{
    people.stream();
    const char* const names[] = {"Abel", "Meier", "zorn"};
    // 20000 more records with three names in turn, a blank company on every fifth and COUNT
    // running from -500 to 499. This makes runs of equal keys far longer than the fixture's.
    for (int nr = 7; nr < 20007; ++nr) {
        p.clear();
        p.NR = nr;
        p.NAME = names[(nr * 7) % 3];
        p.FIRMA = nr % 5 == 0 ? "" : nr % 3 == 0 ? "Kunde" : "Lieferant";
        p.COUNT = std::int16_t(nr % 1000 - 500);
        ASSERT_EQ(people.add(), NoError);
    }
    people.flush();
    struct Case {
        const char* what;
        const Key* key;
        const char* filter;
        bool blanks;
        int readFirst; // records read with NEXT before
        FieldBase* field;
    } cases[] = {
        {"the number order, the field its own key", &p.KEYNR, "", false, 0, &p.NR},
        {"runs of equal names longer than a slice", &p.KEYNAME, "", false, 0, &p.NR},
        {"a filter", &p.KEYNAME, "PEO:FIRMA = 'Lieferant'", false, 0, &p.NR},
        {"blank optional keys first", &p.KEYFIRMA, "", true, 0, &p.NR},
        {"on from within the blanks", &p.KEYFIRMA, "", true, 2000, &p.NR},
        {"on from the middle of a run", &p.KEYNAME, "", false, 7000, &p.NR},
        {"a SHORT field", &p.KEYNAME, "", false, 0, &p.COUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto opened = [&](View& view) {
            view.project({c.field});
            view.setFilter(c.filter);
            view.setIncludeBlankKeys(c.blanks);
            people.set(*c.key);
            ASSERT_EQ(view.open(), NoError) << FILEERROR();
        };
        std::vector<std::int64_t> byRecord;
        std::int64_t previousAtTheEnd = 0;
        {
            View view(people);
            opened(view);
            while (view.next() == NoError)
                byRecord.push_back(std::int64_t(runtime::valueToNumber(c.field->value())));
            // Stepping back once from the end gives the value of the last record, which
            // readNumbers must leave the view able to reach the same way.
            ASSERT_EQ(view.previous(), NoError);
            previousAtTheEnd = std::int64_t(runtime::valueToNumber(c.field->value()));
        }
        // At least 8193 numbers remain after the records read first, so the single call has more
        // than 8192 values to deliver.
        ASSERT_GT(byRecord.size(), std::size_t(c.readFirst) + 8192);

        View view(people);
        opened(view);
        for (int i = 0; i < c.readFirst; ++i)
            ASSERT_EQ(view.next(), NoError);
        // A marker showing that readNumbers does not write into the record buffer.
        p.NAME = "untouched";
        std::vector<std::int64_t> atOnce;
        // readNumbers calls the callback once per remaining record and ends with
        // RecordNotAvailable, as NEXT does at the end.
        EXPECT_EQ(view.readNumbers(*c.field, [&](std::int64_t number) { atOnce.push_back(number); }),
                  RecordNotAvailable);
        EXPECT_EQ(p.NAME.get(), "untouched");
        EXPECT_TRUE(atOnce == std::vector<std::int64_t>(byRecord.begin() + c.readFirst, byRecord.end()))
            << atOnce.size() << " numbers instead of " << byRecord.size() - std::size_t(c.readFirst);
        // At its end, as reading record by record leaves it.
        EXPECT_EQ(view.next(), RecordNotAvailable);
        ASSERT_EQ(view.previous(), NoError);
        EXPECT_EQ(std::int64_t(runtime::valueToNumber(c.field->value())), previousAtTheEnd);
    }
}

TEST_F(Views, ReadingNumbersAtOnceNeedsAnOpenViewReadingANumberField)
{
    people.set(p.KEYNAME);
    View view(people);
    view.project({&p.NR, &p.NAME});
    const auto ignore = [](std::int64_t) {};
    // Before open the call is refused, as it is for a string field and for COUNT, which the
    // projection does not include.
    EXPECT_EQ(view.readNumbers(p.NR, ignore), FileSystemError);
    ASSERT_EQ(view.open(), NoError);
    EXPECT_EQ(view.readNumbers(p.NAME, ignore), FileSystemError);
    EXPECT_EQ(view.readNumbers(p.COUNT, ignore), FileSystemError) << "a field the view does not read";
    std::vector<std::int64_t> numbers;
    EXPECT_EQ(view.readNumbers(p.NR, [&](std::int64_t n) { numbers.push_back(n); }), RecordNotAvailable);
    // The numbers come in KEYNAME order: Abel 2, Berg 5, Meier 1, meier 3, MEIER 6, Zorn 4.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 5, 1, 3, 6, 4}));
}

} // namespace
