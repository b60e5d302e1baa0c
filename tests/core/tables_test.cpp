/*
 * Tests the address table and the other table declarations through per-thread table buffers. A
 * test fills the record buffer from tables(), stores it with the table file's add(), and reads
 * records back by setting a key and stepping with next(). ScopedThreadData makes a ThreadData
 * current, so tables() and requests() resolve to that station's buffers. The checks cover key
 * uniqueness, blank values left out of keys, case-insensitive ordering, stored field and key
 * names, and the separation of buffers between threads.
 */
#include "core/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../support/tempdir.h"
#include "core/openchecked.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "scriptedprogram.h"

namespace {
using namespace core;
namespace st = runtime::storage;

// Members are built in declaration order, so station exists before current makes it the thread's
// data, and current ends before station is destroyed. SetUp runs after all of them, so the table
// it acquires belongs to this station.
struct AddressTable : ::testing::Test {
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    runtime::ThreadData station;
    runtime::ScopedThreadData current{station};

    // Every test of the fixture reads and writes the address table, so it is acquired once per
    // test and released in TearDown, in matching pairs.
    void SetUp() override { AcquireTable(TableId::Adressen); }
    void TearDown() override { ReleaseTable(TableId::Adressen); }

    // Clears the shared record buffer first so no field of an earlier call carries into this
    // record, then returns the status of add(), such as st::NoError or st::CreatesDuplicateKey.
    static int addAddress(int number, const char* internId, const char* name, const char* firma = "",
                          const char* firma2 = "")
    {
        Adressen& adr = tables().ADR;
        adr.clear();
        adr.ADRESSNR = number;
        adr.INTERNID = internId;
        adr.NAME = name;
        adr.FIRMA = firma;
        adr.FIRMA2 = firma2;
        return tables().file(TableId::Adressen).add();
    }

    // Address numbers in the order of `key`.
    static std::vector<int> numbersBy(const Key& key)
    {
        st::TableFile& file = tables().file(TableId::Adressen);
        std::vector<int> numbers;
        // set() positions before the first record of the key; each next() that returns NoError
        // loads a record into tables().ADR, which is why ADRESSNR is read from the buffer. A key
        // that leaves records out yields fewer numbers than were added.
        file.set(key);
        while (file.next() == st::NoError)
            numbers.push_back(tables().ADR.ADRESSNR);
        return numbers;
    }
};

TEST_F(AddressTable, InternalIdIsUniqueOnlyWhenNotBlank)
{
    EXPECT_EQ(addAddress(1, "K-100", "Meier"), st::NoError);
    EXPECT_EQ(addAddress(2, "k-100", "Schulz"), st::CreatesDuplicateKey); // without regard to case
    // Blank and all-space ids can be added again and again because such values are left out of
    // KEYFREMDID. The walk below therefore finds only record 1, since record 2 was refused.
    EXPECT_EQ(addAddress(3, "", "Krause"), st::NoError);
    EXPECT_EQ(addAddress(4, "", "Lange"), st::NoError);
    EXPECT_EQ(addAddress(5, "   ", "Berg"), st::NoError);
    EXPECT_EQ(numbersBy(tables().ADR.KEYFREMDID), (std::vector<int>{1}));
}

TEST_F(AddressTable, AddressNumberIsUnique)
{
    // A second 7 is refused even though name and id differ, so ADRESSNR alone makes the key
    // unique.
    EXPECT_EQ(addAddress(7, "", "Meier"), st::NoError);
    EXPECT_EQ(addAddress(7, "", "Schulz"), st::CreatesDuplicateKey);
}

TEST_F(AddressTable, BlankCompanyLineOneIsLeftOutButLineTwoIsListed)
{
    ASSERT_EQ(addAddress(1, "", "A", "Zeta GmbH", "Werk Nord"), st::NoError);
    ASSERT_EQ(addAddress(2, "", "B", "", ""), st::NoError);
    ASSERT_EQ(addAddress(3, "", "C", "Alpha AG", "Abteilung"), st::NoError);
    // Record 2 has a blank FIRMA, so KEYFIRMA lists only 3 and 1, with Alpha before Zeta.
    // KEYFIRMA2 still lists record 2, and its blank sorts ahead of "Abteilung" and "Werk Nord".
    EXPECT_EQ(numbersBy(tables().ADR.KEYFIRMA), (std::vector<int>{3, 1}));
    EXPECT_EQ(numbersBy(tables().ADR.KEYFIRMA2), (std::vector<int>{2, 3, 1}));
}

TEST_F(AddressTable, NamesCompareWithoutRegardToCase)
{
    // "Adler" sorts first, "MEIER" and "Meier" compare equal, and "Müller" follows them.
    ASSERT_EQ(addAddress(1, "", "MEIER"), st::NoError);
    ASSERT_EQ(addAddress(2, "", "Adler"), st::NoError);
    ASSERT_EQ(addAddress(3, "", "Meier"), st::NoError);
    ASSERT_EQ(addAddress(4, "", "Müller"), st::NoError);
    // Equal names keep the order they were stored in.
    EXPECT_EQ(numbersBy(tables().ADR.KEYNAME), (std::vector<int>{2, 1, 3, 4}));
}

TEST_F(AddressTable, StoredNamesKeepTheirUmlauts)
{
    const Adressen& adr = tables().ADR;
    // Field names keep the umlaut, while the member identifiers spell it out. findField takes the
    // name with the "ADR:" table prefix.
    EXPECT_EQ(adr.GEAENDERTAM.name(), "GEÄNDERTAM");
    EXPECT_EQ(adr.findField("ADR:GEÄNDERTDURCH"), &adr.GEAENDERTDURCH);

    tables().ADR.clear();
    tables().ADR.ADRESSNR = 9;
    tables().ADR.GEAENDERTAM = 81234;
    // A 1200-character note still lets the add succeed; after the read it holds 1000 characters.
    tables().ADR.NOTIZEN = std::string(1200, 'n');
    ASSERT_EQ(tables().file(TableId::Adressen).add(), st::NoError);
    // The buffer is cleared and the record is read back by KEYADRESSNR, so the checked values come
    // from the table, not from the buffer written above.
    tables().ADR.clear();
    tables().ADR.ADRESSNR = 9;
    ASSERT_EQ(tables().file(TableId::Adressen).get(tables().ADR.KEYADRESSNR), st::NoError);
    EXPECT_EQ(tables().ADR.GEAENDERTAM.get(), 81234);
    EXPECT_EQ(tables().ADR.NOTIZEN.get().size(), 1000u);
}

TEST(TableDeclarations, UseCountersFollowTheDeclarationOrder)
{
    // Labels are listed by TableId value from 0 upward; the assertion on the count keeps the loop
    // from indexing past the list.
    const std::vector<std::string_view> expected = {
        "AdressKategorie", "Land",       "Anrede",     "AnredeTitel", "Familie",     "AdressEMail",
        "Ansprechpartner", "LstParam",   "AdressWWW",  "AdressDates", "AdressBank",  "AdressPhone",
        "AdressFax",       "AdressAddFields", "AdressUser", "AdressAdress", "Adressen"};
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    ASSERT_EQ(CountedTableCount, int(expected.size()));
    for (int i = 0; i < CountedTableCount; ++i) {
        EXPECT_EQ(tables().record(TableId(i)).label(), expected[std::size_t(i)]);
        // Each table file works on the same record object that tables().record returns, not on a
        // separate one.
        EXPECT_EQ(&tables().file(TableId(i)).record(), &tables().record(TableId(i)));
    }
}

TEST(TableDeclarations, MisspeltContactKeyNameIsKept)
{
    Ansprechpartner ans;
    // Keys are looked up by their exact stored name, spelt without the second S; the correctly
    // spelt name finds nothing.
    EXPECT_EQ(ans.findKey("ANS12:KEYANPRECHPARTNERNR"), &ans.KEYANPRECHPARTNERNR);
    EXPECT_EQ(ans.findKey("ANS12:KEYANSPRECHPARTNERNR"), nullptr);
    EXPECT_EQ(ans.primaryKey(), &ans.KEYANPRECHPARTNERNR);
    AdressAddFields fields;
    // A table without a primary key can still have a unique key.
    EXPECT_EQ(fields.primaryKey(), nullptr);
    EXPECT_TRUE(fields.KEYBESCHREIBUNG.unique());
}

TEST(TableDeclarations, EachThreadHasItsOwnBuffers)
{
    // Values set while first is current must not show up once second is current.
    runtime::ThreadData first, second;
    {
        runtime::ScopedThreadData use(first);
        tables().ADR.NAME = "Meier";
        requests().GlobalRequest = InsertRecord;
    }
    runtime::ScopedThreadData use(second);
    EXPECT_TRUE(tables().ADR.NAME.empty());
    EXPECT_EQ(requests().GlobalRequest, 0);
    // The storage layer's buffer of the thread is the same one.
    tables().ADR.NAME = "Schulz";
    EXPECT_EQ(st::recordFor<Adressen>().NAME.get(), "Schulz");
}

} // namespace

namespace {

// For each lookup table, a second value that differs only in letter case makes add fail with
// CreatesDuplicateKey. Familie uses "1" twice, so its row is a plain duplicate.
TEST(LookupTables, KeysRefuseAValueThatDiffersOnlyInCase)
{
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    runtime::ThreadData station;
    runtime::ScopedThreadData current(station);
    struct Case {
        TableId table;
        const char* field;
        const char* first;
        const char* second;
    } cases[] = {
        {TableId::AdressKategorie, "KATEGORIE", "Kunde", "KUNDE"},
        {TableId::Anrede, "ANREDE", "Frau", "frau"},
        {TableId::AnredeTitel, "TITEL", "Dr.", "DR."},
        {TableId::AdressAddFields, "BESCHREIBUNG", "Geburtstag", "GEBURTSTAG"},
        {TableId::Land, "LANDESID", "ch", "CH"},
        {TableId::LstParam, "BUNDESLAND", "Thüringen", "THÜRINGEN"},
        {TableId::Familie, "SYSID", "1", "1"},
    };
    for (const Case& c : cases) {
        Record& record = tables().record(c.table);
        SCOPED_TRACE(record.label());
        // Declared inside the loop body, so it ends with each turn rather than spanning the whole
        // test.
        TableUse use{c.table};
        st::TableFile& file = tables().file(c.table);
        record.clear();
        // The field is found by name on the generic Record, so one loop serves tables of different
        // record types.
        record.findField(c.field)->setValue(std::string(c.first));
        EXPECT_EQ(file.add(), st::NoError);
        record.clear();
        record.findField(c.field)->setValue(std::string(c.second));
        EXPECT_EQ(file.add(), st::CreatesDuplicateKey);
        // A blank value is left out of the key, however often it comes.
        record.clear();
        EXPECT_EQ(file.add(), st::NoError);
        record.clear();
        EXPECT_EQ(file.add(), st::NoError);
    }
    // None of the adds above may lead the scripted program to record anything shown.
    EXPECT_TRUE(program.shown().empty());
}

} // namespace
