/*
 * Tests the cascading updates that rewrite a table's row and then every dependant row holding its
 * old key or value, working on real table files through TableFixture. Most tests follow one order.
 * They add rows, acquire the parent table and read the record by key. They capture the old key
 * before changing the buffer, then call the UpdateRelated routine. Last they check the result
 * code, the message boxes shown, the fixture's release check and the file contents. Other
 * stations, locking processes and an open SQLite reader supply the conflicts that make an update
 * fail, come back changed or find its record gone.
 */
#include "core/integrity.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

#include <memory>

#include <sqlite3.h>

#include "integrity_fixture.h"
#include "runtime/storage/errors.h"

namespace integritytest {
namespace {

// The nine child tables of Adressen, in the order relationTables gives for Adressen; used both to
// seed child rows and to snapshot every address file.
constexpr TableId kAddressChildren[] = {
    TableId::AdressAdress, TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail,     TableId::AdressFax,
    TableId::AdressPhone,  TableId::AdressUser, TableId::AdressWWW,   TableId::Ansprechpartner,
};

// Turns relation table ids into labels so a mismatch prints readable names; an empty list gives an
// empty vector.
std::vector<std::string> labelsOf(const std::vector<TableId>& ids)
{
    std::vector<std::string> labels;
    for (TableId id : ids)
        labels.emplace_back(tableLabel(id));
    return labels;
}

// The three lookup tables list ten dependants: the nine children plus Adressen, which falls
// between AdressWWW and Ansprechpartner. Adressen lists nine, AdressAddFields only AdressUser, and
// leaf tables none. The order is compared exactly.
TEST(RelationTables, EachTableNamesItsDependantsInTheFixedOrder)
{
    const std::vector<std::string> ten = {"AdressAdress", "AdressBank", "AdressDates",  "AdressEMail",
                                          "AdressFax",    "AdressPhone", "AdressUser",  "AdressWWW",
                                          "Adressen",     "Ansprechpartner"};
    const std::vector<std::string> nine = {"AdressAdress", "AdressBank", "AdressDates", "AdressEMail",   "AdressFax",
                                           "AdressPhone",  "AdressUser", "AdressWWW",   "Ansprechpartner"};
    const struct {
        TableId table;
        std::vector<std::string> relations;
    } cases[] = {
        {TableId::AnredeTitel, ten},
        {TableId::Anrede, ten},
        {TableId::AdressKategorie, ten},
        {TableId::Adressen, nine},
        {TableId::AdressAddFields, {"AdressUser"}},
        {TableId::Familie, {}},
        {TableId::AdressPhone, {}},
        {TableId::AdressUser, {}},
        {TableId::Ansprechpartner, {}},
    };
    // Streaming the table label names the failing case when several cases share one expected list.
    for (const auto& c : cases)
        EXPECT_EQ(labelsOf(relationTables(c.table)), c.relations) << tableLabel(c.table);
}

struct Updates : TableFixture {
    // Address `number` with one entry in each of the nine child tables
    // (`copies` of each), and the ids those entries need to be unique.
    int nextId = 1;
    // nextId is shared across calls, so ids stay unique for the whole test: with two copies,
    // address 5 uses ids 1 to 4 and a following address 6 uses 5 and 6.
    void addAddressWithChildren(std::int32_t number, int copies = 1)
    {
        // The parent row comes first, with a NAME built from the number, e.g. 5 gives "Name 5".
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(number)}, {"NAME", "Name " + std::to_string(number)}});
        for (int i = 0; i < copies; ++i)
            for (TableId child : kAddressChildren) {
                // Every child row links through ADRESSNR; only AdressAdress and Ansprechpartner
                // also get an id from nextId.
                FieldValues values{{"ADRESSNR", std::int64_t(number)}};
                if (child == TableId::AdressAdress)
                    values.push_back({"ADRADRID", std::int64_t(nextId++)});
                if (child == TableId::Ansprechpartner)
                    values.push_back({"ANSPRECHPARTNERNR", std::int64_t(nextId++)});
                add(child, values);
            }
    }

    // Adressen comes first, then each child in kAddressChildren order, so comparing two snapshots
    // catches a change in any of the ten files.
    std::vector<std::vector<std::string>> addressFiles() const
    {
        std::vector<std::vector<std::string>> all{contents(TableId::Adressen)};
        for (TableId child : kAddressChildren)
            all.push_back(contents(child));
        return all;
    }
};

// Address 5 has two rows in each child table and address 6 has one, so the cascade must rewrite
// exactly the two rows of 5 and none of 6.
TEST_F(Updates, AnAddressNumberIsCarriedIntoAllNineChildTables)
{
    addAddressWithChildren(5, 2);
    addAddressWithChildren(6);
    AcquireTable(TableId::Adressen);
    ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(5)}}), 0);
    // The old key is captured after the read and before the buffer changes; oldKeys then shows 5,
    // the value the cascade looks for.
    CaptureOldKeyAdressen();
    EXPECT_EQ(oldKeys().OldKeyAdressen, 5);
    // Changing the number after the capture is what makes the old and new keys differ and starts
    // the cascade.
    t.ADR.ADRESSNR = 50;

    EXPECT_EQ(UpdateRelatedAdressen(1), UpdateWritten);

    EXPECT_TRUE(boxes().empty());
    // The release check runs before ReleaseTable, so it covers only what the update itself leaves
    // behind.
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), (std::vector<std::string>{"50", "6"}));
    for (TableId child : kAddressChildren)
        EXPECT_EQ(column(child, "ADRESSNR"), (std::vector<std::string>{"50", "50", "6"})) << tableLabel(child);
}

// Round 7 renames 7 to 70 with NAME "Neu 7", then rereads 70 and changes only NAME to "Gleich".
// Round 70 renames 70 to 700 with "Neu 70". No child rows exist, so each write touches Adressen
// alone and one row remains.
TEST_F(Updates, AnAddressWithoutChildrenAndAnUnchangedNumberAreWritten)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(7)}, {"NAME", "Alt"}});
    AcquireTable(TableId::Adressen);
    for (const std::int32_t number : {7, 70}) {
        ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(number)}}), 0);
        CaptureOldKeyAdressen();
        t.ADR.ADRESSNR = number * 10;
        t.ADR.NAME = "Neu " + std::to_string(number);
        EXPECT_EQ(UpdateRelatedAdressen(1), UpdateWritten);
        // The second round keeps the number: no cascade, still written.
        if (number == 7) {
            ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(70)}}), 0);
            CaptureOldKeyAdressen();
            t.ADR.NAME = "Gleich";
            EXPECT_EQ(UpdateRelatedAdressen(1), UpdateWritten);
        }
    }
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"700"});
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Neu 70"});
    EXPECT_TRUE(boxes().empty());
}

// Only NAME changes while another station holds the phone row of address 5. Because a rewrite of
// that row fails (see the next test), the UpdateWritten result shows that no child was touched.
TEST_F(Updates, AnUnchangedNumberLeavesTheChildTablesAlone)
{
    addAddressWithChildren(5);
    // A phone entry held elsewhere would make any rewrite of it fail.
    OtherStation other;
    // hold(0) is called before the get, so the read leaves the phone row held by the other
    // station.
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::AdressPhone).open(SharedOpenMode), 0);
        o.ADRPHO.ADRESSNR = 5;
        o.file(TableId::AdressPhone).hold(0);
        ASSERT_EQ(o.file(TableId::AdressPhone).get(o.ADRPHO.KEYADRESSNR), 0);
    });
    AcquireTable(TableId::Adressen);
    ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(5)}}), 0);
    CaptureOldKeyAdressen();
    t.ADR.NAME = "Anders";
    EXPECT_EQ(UpdateRelatedAdressen(1), UpdateWritten);
    EXPECT_TRUE(boxes().empty());
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Anders"});
}

// The phone table is sixth in kAddressChildren, so AdressAdress, AdressBank, AdressDates,
// AdressEMail and AdressFax are rewritten before the held phone row fails.
TEST_F(Updates, AFailureInTheSixthCascadeLeavesEveryFileAsItWas)
{
    addAddressWithChildren(5, 2);
    addAddressWithChildren(6);
    // Another workstation holds a phone entry of the address: rewriting it
    // fails, after five child tables were already rewritten.
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::AdressPhone).open(SharedOpenMode), 0);
        o.ADRPHO.ADRESSNR = 5;
        o.file(TableId::AdressPhone).hold(0);
        ASSERT_EQ(o.file(TableId::AdressPhone).get(o.ADRPHO.KEYADRESSNR), 0);
        // A nonzero heldRecord confirms that the hold took before the update runs.
        ASSERT_NE(o.file(TableId::AdressPhone).heldRecord(), 0);
    });
    // The snapshot is taken after the other station's hold and before anything of this station's
    // is written.
    const auto before = addressFiles();
    AcquireTable(TableId::Adressen);
    ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(5)}}), 0);
    CaptureOldKeyAdressen();
    t.ADR.ADRESSNR = 50;

    EXPECT_EQ(UpdateRelatedAdressen(1), UpdateFailed);

    // The single box names the storage error with its code and gives the failing table label as
    // the probable cause.
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Update Operation Error: An error (Record Is Already Held (43)) was experienced when "
                           "attempting to update a record from the file.  Probable Cause: AdressPhone."});
    // The child buffer's linking field shows the new number.
    EXPECT_EQ(t.ADRPHO.ADRESSNR, 50);
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
    // All ten files match the snapshot, so the five earlier child rewrites were undone with the
    // failed one.
    EXPECT_EQ(addressFiles(), before);
}

// The flag passed to the update only picks the wording of the box: 1 gives the "Record Was Not
// Updated" text and 0 the "Update Operation Error" text. Both give UpdateChangedElsewhere.
TEST_F(Updates, AChangeByAnotherStationIsShownAndTheSecondSaveSucceeds)
{
    const struct {
        std::uint8_t flag;
        const char* box;
    } cases[] = {
        {1, "Record Was Not Updated: This record was changed by another station. Those changes will now be displayed. "
            "Use the Ditto Button or Ctrl+' to recall your changes."},
        {0, "Update Operation Error: This record was changed by another station."},
    };
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(3)}, {"NAME", "Erst"}});
    AcquireTable(TableId::Adressen);
    OtherStation other;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.flag));
        // Boxes pile up across rounds, so each round counts from its own starting size and expects
        // exactly one more.
        const std::size_t shown = boxes().size();
        // The watch is set before the read, so the other station's put falls between this
        // station's read and its update.
        t.file(TableId::Adressen).watch();
        ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(3)}}), 0);
        CaptureOldKeyAdressen();
        const std::string theirs = "Von dort " + std::to_string(c.flag);
        // The other station reads the same address by key, writes its own NAME and closes, so the
        // file holds that name before this station saves.
        other([&](Tables& o) {
            st::TableFile& file = o.file(TableId::Adressen);
            ASSERT_EQ(file.open(SharedOpenMode), 0);
            o.ADR.ADRESSNR = 3;
            ASSERT_EQ(file.get(o.ADR.KEYADRESSNR), 0);
            o.ADR.NAME = theirs;
            ASSERT_EQ(file.put(), 0);
            file.close();
        });
        t.ADR.NAME = "Von hier";

        EXPECT_EQ(UpdateRelatedAdressen(c.flag), UpdateChangedElsewhere);
        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back(), c.box);
        // The buffer was reloaded with the other station's values, which drops this station's "Von
        // hier".
        EXPECT_EQ(t.ADR.NAME.get(), theirs);
        EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{theirs});

        // Watched again: saving now succeeds.
        t.ADR.NAME = "Von hier";
        // The second save runs without a new read and overwrites the other station's name.
        EXPECT_EQ(UpdateRelatedAdressen(c.flag), UpdateWritten);
        EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Von hier"});
    }
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
}

// Another station deleted the record since it was read: the change is not
// written (no record is made anew, no dependant renamed), the user is told
// so in words of its own, and nothing is kept for the next message.
TEST_F(Updates, ARecordAnotherStationDeletedIsNotWrittenAndSaidSo)
{
    // One case is a leaf phone entry read by address number, with a non-key field changed. The
    // other is a title held by an address, where the changed field is its own key and would
    // otherwise cascade into Adressen.
    const struct {
        const char* what;
        TableId table;
        const char* key; // read by this key ...
        const char* field;
        runtime::Value value;
        const char* changed; // ... and this field changed
    } cases[] = {
        {"a telephone entry", TableId::AdressPhone, "KEYADRESSNR", "ADRESSNR", std::int64_t(8), "NUMMER"},
        {"a title that addresses hold", TableId::AnredeTitel, "KEYANREDETITEL", "TITEL", std::string("Dr."), "TITEL"},
    };
    // One title, one address holding it and one phone entry of that address.
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(8)}, {"TITEL", "Dr."}});
    add(TableId::AdressPhone, {{"ADRESSNR", std::int64_t(8)}, {"NUMMER", "0211 8"}});
    for (TableId child : kAddressChildren) { // made, so that a rename could reach them
        AcquireTable(child);
        ReleaseTable(child);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AcquireTable(c.table);
        t.file(c.table).watch();
        ASSERT_EQ(getBy(c.table, c.key, {{c.field, c.value}}), 0);
        CaptureOldKey(c.table);
        OtherStation other;
        // The other station sets the key field, positions on it with setFrom, steps onto the
        // record with next and deletes it.
        other([&](Tables& o) {
            st::TableFile& file = o.file(c.table);
            ASSERT_EQ(file.open(SharedOpenMode), 0);
            o.record(c.table).findField(c.field)->setValue(c.value);
            ASSERT_EQ(file.setFrom(*o.record(c.table).findKey(c.key)), 0);
            ASSERT_EQ(file.next(), 0);
            ASSERT_EQ(file.del(), 0);
            file.close();
        });
        const auto before = addressFiles();
        const std::size_t shown = boxes().size();
        // The field gets "Neu"; in the title case this changes the key and would rename every
        // holder.
        t.record(c.table).findField(c.changed)->setValue(std::string("Neu"));

        EXPECT_EQ(UpdateRelated(c.table, 1), UpdateRecordGone);

        ASSERT_EQ(boxes().size(), shown + 1);
        EXPECT_EQ(boxes().back(), std::string(RecordGoneCaption) + ": " + RecordGoneMessage);
        EXPECT_EQ(keptError().KeptErrorCode, 0);
        expectAllReleased({c.table});
        ReleaseTable(c.table);
        EXPECT_EQ(addressFiles(), before);
    }
    // After both cases Adressen still holds "Dr.", so the vanished title renamed no address.
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Dr."}) << "no title renamed";
}

// "PROF." collides with the stored "Prof.", so the title key compares without regard to letter
// case.
TEST_F(Updates, ADuplicateKeyIsReportedWithTheTableLabel)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::AnredeTitel, {{"TITEL", "Prof."}});
    AcquireTable(TableId::AnredeTitel);
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    CaptureOldKeyAnredeTitel();
    t.TIT.TITEL = "PROF.";
    EXPECT_EQ(UpdateRelatedAnredeTitel(1), UpdateFailed);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Update Operation Error: An error (Creates Duplicate Key (40)) was "
                                                "experienced when attempting to update a record from the file.  "
                                                "Probable Cause: AnredeTitel."});
    expectAllReleased({TableId::AnredeTitel});
    ReleaseTable(TableId::AnredeTitel);
    // Both titles keep their old spelling after the failed write.
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), (std::vector<std::string>{"Dr.", "Prof."}));
}

// The three lookup tables whose value addresses copy.
struct LookupCase {
    TableId parent;
    const char* parentKey;
    const char* addressField;
    // capture and update are the table's pair: capture runs before the buffer changes and update
    // afterwards.
    std::int32_t (*update)(std::uint8_t);
    void (*capture)();
};
const LookupCase kLookups[] = {
    {TableId::AnredeTitel, "KEYANREDETITEL", "TITEL", UpdateRelatedAnredeTitel, CaptureOldKeyAnredeTitel},
    {TableId::Anrede, "KEYANREDE", "ANREDE", UpdateRelatedAnrede, CaptureOldKeyAnrede},
    {TableId::AdressKategorie, "KEYKATEGORIE", "KATEGORIE", UpdateRelatedAdressKategorie,
     CaptureOldKeyAdressKategorie},
};

// gtest finds this overload and prints a case by its table label in failure messages.
void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << tableLabel(c.parent);
}

// Combines the Updates helpers with one LookupCase per instance.
struct LookupRenames : Updates, ::testing::WithParamInterface<LookupCase> {};

// Only addresses 2 and 4 hold exactly "Dr." and become "Prof."; "DR.", "Dr", "dr." and "Drs."
// stay, so the match is exact though the key ignores case.
TEST_P(LookupRenames, RewriteExactlyTheAddressesHoldingTheOldValue)
{
    const LookupCase& c = GetParam();
    const char* field = c.addressField;
    add(c.parent, {{field, "Dr."}});
    // In key order the address holding the value in capitals comes first:
    // the rename must go on past it to the exact ones behind.
    const char* held[] = {"DR.", "Dr.", "Dr", "Dr.", "dr.", "Drs."};
    for (int i = 0; i < 6; ++i)
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(i + 1)}, {field, held[i]}});
    AcquireTable(c.parent);
    ASSERT_EQ(getBy(c.parent, c.parentKey, {{field, "Dr."}}), 0);
    c.capture();
    // Setting the field through findField lets one body serve all three lookup tables.
    t.record(c.parent).findField(field)->setValue("Prof.");

    EXPECT_EQ(c.update(1), UpdateWritten);

    EXPECT_TRUE(boxes().empty());
    expectAllReleased({c.parent});
    ReleaseTable(c.parent);
    EXPECT_EQ(column(c.parent, field), std::vector<std::string>{"Prof."});
    EXPECT_EQ(column(TableId::Adressen, field),
              (std::vector<std::string>{"DR.", "Prof.", "Dr", "Prof.", "dr.", "Drs."}));
}

// The name generator gives each instance its table label, e.g. AnredeTitel.
INSTANTIATE_TEST_SUITE_P(TitleSalutationCategory, LookupRenames, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(tableLabel(info.param.parent)); });

// Renaming "dr." to "Dr." changes only letter case, yet the cascade runs. Addresses 2 and 4
// holding "dr." become "Dr.", address 1 keeps "DR." and address 3 already reads "Dr.".
TEST_F(Updates, ChangingOnlyTheLetterCaseRunsTheCascade)
{
    add(TableId::AnredeTitel, {{"TITEL", "dr."}});
    const char* held[] = {"DR.", "dr.", "Dr.", "dr."};
    for (int i = 0; i < 4; ++i)
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(i + 1)}, {"TITEL", held[i]}});
    AcquireTable(TableId::AnredeTitel);
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "dr."}}), 0);
    CaptureOldKeyAnredeTitel();
    t.TIT.TITEL = "Dr.";
    EXPECT_EQ(UpdateRelatedAnredeTitel(1), UpdateWritten);
    ReleaseTable(TableId::AnredeTitel);
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), (std::vector<std::string>{"DR.", "Dr.", "Dr.", "Dr."}));
}

// AdressAddFields relates only to AdressUser. Renaming Hobby to Freizeit rewrites the AdressUser
// row holding Hobby and leaves the Beruf row alone. An address whose NAME happens to be "Hobby" is
// never looked at.
TEST_F(Updates, AUserFieldNameChangeTouchesOnlyTheUserValues)
{
    add(TableId::AdressAddFields, {{"BESCHREIBUNG", "Hobby"}});
    add(TableId::AdressUser, {{"ADRESSNR", std::int64_t(1)}, {"BESCHREIBUNG", "Hobby"}, {"INHALT", "Segeln"}});
    add(TableId::AdressUser, {{"ADRESSNR", std::int64_t(2)}, {"BESCHREIBUNG", "Beruf"}, {"INHALT", "Koch"}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"NAME", "Hobby"}});
    AcquireTable(TableId::AdressAddFields);
    ASSERT_EQ(getBy(TableId::AdressAddFields, "KEYBESCHREIBUNG", {{"BESCHREIBUNG", "Hobby"}}), 0);
    CaptureOldKeyAdressAddFields();
    t.ADRADDFLD.BESCHREIBUNG = "Freizeit";
    EXPECT_EQ(UpdateRelatedAdressAddFields(1), UpdateWritten);
    ReleaseTable(TableId::AdressAddFields);
    EXPECT_EQ(column(TableId::AdressUser, "BESCHREIBUNG"), (std::vector<std::string>{"Freizeit", "Beruf"}));
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Hobby"});
}

// The title rename must reach Adressen, whose file another process locks. Framing the transaction
// fails after the wait, the box names the lock error and the table, and neither file changes.
TEST_F(Updates, ALockHeldByAnotherProcessFailsTheTransactionAfterItsWait)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Dr."}});
    // The address list of this station has the addresses open already.
    AcquireTable(TableId::Adressen);
    AcquireTable(TableId::AnredeTitel);
    // Held in a unique_ptr so the lock can be dropped by reset before the file contents are read.
    auto exporter = std::make_unique<LockingProcess>(dir.file("ADRESSEN.TPS"));
    ASSERT_TRUE(exporter->locked());
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    CaptureOldKeyAnredeTitel();
    t.TIT.TITEL = "Prof.";

    EXPECT_EQ(UpdateRelatedAnredeTitel(1), UpdateFailed);

    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Transaction Framing Error: Error: (File Is Already Locked (32)) attempting to frame the "
                           "update transaction on AnredeTitel.  Update transaction cancelled."});
    expectAllReleased({TableId::Adressen, TableId::AnredeTitel});
    exporter.reset();
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), std::vector<std::string>{"Dr."});
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Dr."});
    ReleaseTable(TableId::AnredeTitel);
    ReleaseTable(TableId::Adressen);
}

// A transaction covers exactly the table and its relation tables: another
// process's lock on one of them fails the write after the wait, a lock on
// any other file does not hold it up.
TEST_F(Updates, ATransactionWaitsOnlyForItsOwnFiles)
{
    // locked is the table acquired here before the lock is taken; lockedFile is the file the other
    // process locks; result is the expected outcome.
    const struct {
        const char* what;
        TableId table;
        const char* key;
        FieldValues stored;
        const char* field;
        const char* changed;
        TableId locked; // open here already, as a list would have it
        const char* lockedFile;
        std::int32_t result;
    } cases[] = {
        {"a title reaches the contact persons through the addresses", TableId::AnredeTitel, "KEYANREDETITEL",
         {{"TITEL", "Dr."}}, "TITEL", "Prof.", TableId::Ansprechpartner, "ANSPRECH.TPS", UpdateFailed},
        {"a user-field name covers the user values", TableId::AdressAddFields, "KEYBESCHREIBUNG",
         {{"BESCHREIBUNG", "Hobby"}}, "BESCHREIBUNG", "Sport", TableId::AdressUser, "AdrUser.TPS", UpdateFailed},
        {"a user-field name leaves the addresses out", TableId::AdressAddFields, "KEYBESCHREIBUNG",
         {{"BESCHREIBUNG", "Verein"}}, "BESCHREIBUNG", "Club", TableId::Adressen, "ADRESSEN.TPS", UpdateWritten},
        {"a phone entry stands alone", TableId::AdressPhone, "KEYADRESSNR",
         {{"ADRESSNR", std::int64_t(1)}, {"NUMMER", "123"}}, "NUMMER", "456", TableId::Adressen, "ADRESSEN.TPS", UpdateWritten},
    };
    // The title reaches Ansprechpartner and the user-field name reaches AdressUser, so those locks
    // fail the write. Adressen is not among the user-field name's or the phone entry's relation
    // tables, so those writes go through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows and tables persist across cases, so each case adds only its own row.
        add(c.table, c.stored);
        AcquireTable(c.table);
        AcquireTable(c.locked);
        LockingProcess other(dir.file(c.lockedFile));
        ASSERT_TRUE(other.locked());
        ASSERT_EQ(getBy(c.table, c.key, c.stored), 0);
        CaptureOldKey(c.table);
        t.record(c.table).findField(c.field)->setValue(c.changed);
        const std::size_t before = boxes().size();

        EXPECT_EQ(UpdateRelated(c.table, 1), c.result);

        // A box appears only when the write fails, and its caption shows the failure came from
        // framing the transaction.
        EXPECT_EQ(boxes().size(), before + (c.result == UpdateWritten ? 0 : 1));
        if (c.result != UpdateWritten) {
            EXPECT_EQ(responder.asked().back().caption, "Transaction Framing Error");
        }
        expectAllReleased({c.table, c.locked});
        ReleaseTable(c.locked);
        ReleaseTable(c.table);
        const std::vector<std::string> values = column(c.table, c.field);
        // The new value is in the column exactly when the write succeeded.
        EXPECT_EQ(std::find(values.begin(), values.end(), c.changed) != values.end(), c.result == UpdateWritten);
    }
}

TEST_F(Updates, ALockReleasedWithinTheWaitLetsTheTransactionThrough)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Dr."}});
    AcquireTable(TableId::Adressen);
    AcquireTable(TableId::AnredeTitel);
    // Unlike the other locking tests, this process gets a second argument, and the update still
    // writes even though the lock is taken before it starts.
    LockingProcess export_(dir.file("ADRESSEN.TPS"), 300);
    ASSERT_TRUE(export_.locked());
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    CaptureOldKeyAnredeTitel();
    t.TIT.TITEL = "Prof.";
    EXPECT_EQ(UpdateRelatedAnredeTitel(1), UpdateWritten);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Prof."});
    ReleaseTable(TableId::AnredeTitel);
    ReleaseTable(TableId::Adressen);
}

// Only AnredeTitel is acquired. The address file is blocked by an SQLite reader, so the failure
// comes at commit, not while the transaction is framed.
TEST_F(Updates, ACommitThatFailsIsNotReportedAsWritten)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Dr."}});
    // A reader in the middle of its own transaction keeps the address file
    // from being written until it ends.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("ADRESSEN.TPS").c_str(), &reader), SQLITE_OK);
    // BEGIN alone takes no lock; the SELECT makes the read transaction start and hold its shared
    // lock until COMMIT.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr), SQLITE_OK);
    AcquireTable(TableId::AnredeTitel);
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    CaptureOldKeyAnredeTitel();
    t.TIT.TITEL = "Prof.";

    EXPECT_EQ(UpdateRelatedAnredeTitel(1), UpdateFailed);

    // The reader is ended before the checks, so the column reads see the files as the failed
    // commit left them.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    ASSERT_EQ(boxes().size(), 1u);
    // The single box carries the update-error caption, and both files keep "Dr.".
    EXPECT_EQ(responder.asked().front().caption, "Update Operation Error");
    expectAllReleased({TableId::AnredeTitel});
    ReleaseTable(TableId::AnredeTitel);
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), std::vector<std::string>{"Dr."});
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Dr."});
}

} // namespace
} // namespace integritytest
