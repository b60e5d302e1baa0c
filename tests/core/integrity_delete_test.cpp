/*
 * Tests the DeleteRelated functions against real table files. An address delete takes its child
 * entries with it, and a title, salutation or category delete blanks that value in the addresses.
 * Other cases are a user field name, a record that another station holds or replaced, and a lock
 * held by another process. Each test adds records, acquires the parent table and reads the record
 * to delete into the station's buffer with getBy, since the delete functions take no argument. It
 * then calls the delete and checks the message boxes, that only the parent stays acquired, and the
 * files as read by a separate observer station. A failed delete must leave every file as it was.
 */
#include "core/integrity.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

#include "integrity_fixture.h"

namespace integritytest {
namespace {

// The nine child tables of an address; addressFiles reads them together with Adressen so that a
// failed delete can be compared as a whole.
constexpr TableId kAddressChildren[] = {
    TableId::AdressAdress, TableId::AdressBank, TableId::AdressDates, TableId::AdressEMail,     TableId::AdressFax,
    TableId::AdressPhone,  TableId::AdressUser, TableId::AdressWWW,   TableId::Ansprechpartner,
};

struct Deletes : TableFixture {
    // Supplies ADRADRID and ANSPRECHPARTNERNR values from one counter, so two entries of the same
    // address in those tables still differ.
    int nextId = 1;
    void addChild(TableId child, std::int32_t number)
    {
        FieldValues values{{"ADRESSNR", std::int64_t(number)}};
        if (child == TableId::AdressAdress)
            values.push_back({"ADRADRID", std::int64_t(nextId++)});
        if (child == TableId::Ansprechpartner)
            values.push_back({"ANSPRECHPARTNERNR", std::int64_t(nextId++)});
        add(child, values);
    }
    // Snapshot of Adressen followed by each child table in kAddressChildren order, as rows of
    // joined field values.
    std::vector<std::vector<std::string>> addressFiles() const
    {
        std::vector<std::vector<std::string>> all{contents(TableId::Adressen)};
        for (TableId child : kAddressChildren)
            all.push_back(contents(child));
        return all;
    }
};

TEST_F(Deletes, AnAddressGoesWithItsEntriesAndOthersStay)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(4)}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(5)}});
    // Address 4 gets two phone entries and one contact, and address 5 one of each, so the test can
    // tell which rows went.
    addChild(TableId::AdressPhone, 4);
    addChild(TableId::AdressPhone, 5);
    addChild(TableId::AdressPhone, 4);
    addChild(TableId::Ansprechpartner, 4);
    addChild(TableId::Ansprechpartner, 5);
    AcquireTable(TableId::Adressen);
    // The record read here, address 4, is the one DeleteRelatedAdressen removes.
    ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(4)}}), 0);

    EXPECT_EQ(DeleteRelatedAdressen(), ActionDone);

    EXPECT_TRUE(boxes().empty());
    // Adressen is still acquired once, as the test acquired it, so the test releases it itself.
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"5"});
    EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), std::vector<std::string>{"5"});
    EXPECT_EQ(column(TableId::Ansprechpartner, "ADRESSNR"), std::vector<std::string>{"5"});
}

TEST_F(Deletes, AFailureInTheFifthChildDeleteLeavesAllInPlace)
{
    // Both addresses get two entries in every child table, so a partial delete of address 5 would
    // show in the snapshot.
    for (std::int32_t number : {5, 6}) {
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(number)}});
        for (TableId child : kAddressChildren) {
            addChild(child, number);
            addChild(child, number);
        }
    }
    // Another workstation holds a fax entry of the address.
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::AdressFax).open(SharedOpenMode), 0);
        o.ADRFAX.ADRESSNR = 5;
        // hold(0) before get makes the other station hold the fax record of address 5 that it
        // reads.
        o.file(TableId::AdressFax).hold(0);
        ASSERT_EQ(o.file(TableId::AdressFax).get(o.ADRFAX.KEYADRESSNR), 0);
    });
    const auto before = addressFiles();
    AcquireTable(TableId::Adressen);
    ASSERT_EQ(getBy(TableId::Adressen, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(5)}}), 0);

    // AdressFax is fifth in kAddressChildren, so the four child deletes before it must be undone
    // for the files to equal the earlier snapshot.
    EXPECT_EQ(DeleteRelatedAdressen(), ActionFailed);

    EXPECT_EQ(boxes(), std::vector<std::string>{"Delete Operation Error: An error (Record Is Already Held (43)) was "
                                                "experienced when attempting to delete a record from the file "
                                                "AdressFax."});
    expectAllReleased({TableId::Adressen});
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(addressFiles(), before);
}

// One lookup delete: the parent table, the key to read it by, the Adressen field that holds its
// value, and the delete function to call.
struct LookupCase {
    TableId parent;
    const char* parentKey;
    const char* addressField;
    std::int32_t (*remove)();
};
const LookupCase kLookups[] = {
    {TableId::AnredeTitel, "KEYANREDETITEL", "TITEL", DeleteRelatedAnredeTitel},
    {TableId::Anrede, "KEYANREDE", "ANREDE", DeleteRelatedAnrede},
    {TableId::AdressKategorie, "KEYKATEGORIE", "KATEGORIE", DeleteRelatedAdressKategorie},
};

// Lets gtest print a case by its table label instead of its raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out)
{
    *out << tableLabel(c.parent);
}

struct LookupDeletes : Deletes, ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupDeletes, BlankExactlyTheAddressesHoldingTheValue)
{
    const LookupCase& c = GetParam();
    const char* field = c.addressField;
    add(c.parent, {{field, "Herr"}});
    add(c.parent, {{field, "Frau"}});
    // The first address of the run holds the word in capitals; the clearing
    // goes on past it and leaves it as it is.
    const char* held[] = {"HERR", "Herr", "Frau", "Herr", "herr", "Herr"};
    // Addresses 1 to 6 get the values of held in order.
    for (int i = 0; i < 6; ++i)
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(i + 1)}, {field, held[i]}});
    AcquireTable(c.parent);
    ASSERT_EQ(getBy(c.parent, c.parentKey, {{field, "Herr"}}), 0);

    EXPECT_EQ(c.remove(), ActionDone);

    EXPECT_TRUE(boxes().empty());
    expectAllReleased({c.parent});
    ReleaseTable(c.parent);
    EXPECT_EQ(column(c.parent, field), std::vector<std::string>{"Frau"});
    // Only the exact "Herr" rows 2, 4 and 6 are blanked; "HERR", "herr" and "Frau" keep their
    // values.
    EXPECT_EQ(column(TableId::Adressen, field), (std::vector<std::string>{"HERR", "", "Frau", "", "herr", ""}));
    // The clearing rewrote address 6 last.
    EXPECT_EQ(oldKeys().OldKeyAdressen, 6);
}

// Each instance is named after its parent table's label.
INSTANTIATE_TEST_SUITE_P(TitleSalutationCategory, LookupDeletes, ::testing::ValuesIn(kLookups),
                         [](const auto& info) { return std::string(tableLabel(info.param.parent)); });

TEST_F(Deletes, ATitleHeldByNoAddressIsDeleted)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Prof."}});
    AcquireTable(TableId::AnredeTitel);
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    EXPECT_EQ(DeleteRelatedAnredeTitel(), ActionDone);
    ReleaseTable(TableId::AnredeTitel);
    // The title goes although no address names it, and the address holding "Prof." is untouched.
    EXPECT_TRUE(column(TableId::AnredeTitel, "TITEL").empty());
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Prof."});
}

TEST_F(Deletes, AUserFieldNameLeavesItsValues)
{
    add(TableId::AdressAddFields, {{"BESCHREIBUNG", "Hobby"}});
    add(TableId::AdressUser, {{"ADRESSNR", std::int64_t(1)}, {"BESCHREIBUNG", "Hobby"}, {"INHALT", "Segeln"}});
    AcquireTable(TableId::AdressAddFields);
    ASSERT_EQ(getBy(TableId::AdressAddFields, "KEYBESCHREIBUNG", {{"BESCHREIBUNG", "Hobby"}}), 0);
    // Deleting a user field name leaves the AdressUser rows that use it, as the check below shows.
    EXPECT_EQ(DeleteRelatedAdressAddFields(), ActionDone);
    expectAllReleased({TableId::AdressAddFields});
    ReleaseTable(TableId::AdressAddFields);
    EXPECT_TRUE(column(TableId::AdressAddFields, "BESCHREIBUNG").empty());
    EXPECT_EQ(column(TableId::AdressUser, "BESCHREIBUNG"), std::vector<std::string>{"Hobby"});
}

TEST_F(Deletes, ATitleStaysWhileAnotherProcessLocksTheAddresses)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Dr."}});
    AcquireTable(TableId::Adressen);
    AcquireTable(TableId::AnredeTitel);
    // A separate process locks the addresses file, so the delete cannot frame its transaction and
    // must fail with nothing changed.
    auto exporter = std::make_unique<LockingProcess>(dir.file("ADRESSEN.TPS"));
    ASSERT_TRUE(exporter->locked());
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);

    EXPECT_EQ(DeleteRelatedAnredeTitel(), ActionFailed);

    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Transaction Framing Error: Error: (File Is Already Locked (32)) attempting to frame the "
                           "delete transaction on AnredeTitel.  Delete transaction cancelled."});
    // Both tables stay acquired once each, as they were before the call.
    expectAllReleased({TableId::Adressen, TableId::AnredeTitel});
    // The lock holder is destroyed before the tables are released and the files are read back.
    exporter.reset();
    ReleaseTable(TableId::AnredeTitel);
    ReleaseTable(TableId::Adressen);
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), std::vector<std::string>{"Dr."});
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Dr."});
}

// The title read for the delete went meanwhile and another station made a
// new one of the same name, which the addresses now name: they keep it, and
// the delete is not reported as done but as the other station's.
TEST_F(Deletes, ARecordGoneSinceItWasReadIsNotDeletedAndItsNameStays)
{
    add(TableId::AnredeTitel, {{"TITEL", "Dr."}});
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(1)}, {"TITEL", "Dr."}});
    AcquireTable(TableId::AnredeTitel);
    ASSERT_EQ(getBy(TableId::AnredeTitel, "KEYANREDETITEL", {{"TITEL", "Dr."}}), 0);
    OtherStation other;
    other([](Tables& o) {
        st::TableFile& file = o.file(TableId::AnredeTitel);
        ASSERT_EQ(file.open(SharedOpenMode), 0);
        o.TIT.TITEL = "Dr.";
        ASSERT_EQ(file.get(o.TIT.KEYANREDETITEL), 0);
        // Deleting and adding through the same buffer leaves a new "Dr." record in place of the
        // one this station read.
        ASSERT_EQ(file.del(), 0);
        ASSERT_EQ(file.add(), 0);
    });

    // The record read by getBy no longer exists, so the delete reports ActionRecordGone, and
    // neither the new title nor the addresses' "Dr." is touched.
    EXPECT_EQ(DeleteRelatedAnredeTitel(), ActionRecordGone);

    EXPECT_EQ(boxes(), std::vector<std::string>{std::string(RecordGoneCaption) + ": " + RecordGoneMessage});
    expectAllReleased({TableId::AnredeTitel});
    ReleaseTable(TableId::AnredeTitel);
    EXPECT_EQ(column(TableId::AnredeTitel, "TITEL"), std::vector<std::string>{"Dr."});
    EXPECT_EQ(column(TableId::Adressen, "TITEL"), std::vector<std::string>{"Dr."});
}

// Phone, address-link and contact entries have no dependants, so DeleteRelated removes only the
// record read.
TEST_F(Deletes, EntriesWithoutDependantsAreDeletedAlone)
{
    const TableId tables[] = {TableId::AdressPhone, TableId::AdressAdress, TableId::Ansprechpartner};
    for (TableId table : tables) {
        SCOPED_TRACE(tableLabel(table));
        addChild(table, 8);
        addChild(table, 8);
        AcquireTable(table);
        ASSERT_EQ(getBy(table, "KEYADRESSNR", {{"ADRESSNR", std::int64_t(8)}}), 0);
        // Of the two entries of address 8, only the one read by getBy goes, leaving one "8" row.
        EXPECT_EQ(DeleteRelated(table), ActionDone);
        expectAllReleased({table});
        ReleaseTable(table);
        EXPECT_EQ(column(table, "ADRESSNR"), std::vector<std::string>{"8"});
    }
}

} // namespace
} // namespace integritytest
