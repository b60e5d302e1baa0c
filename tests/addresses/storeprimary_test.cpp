// "P" of the master-detail window: a child entry taken as the address's
// primary value and the address written at once, in a transaction of its own.
#include "addresses/primary.h"

#include <gtest/gtest.h>

#include <chrono>

#include "../core/integrity_fixture.h"
#include "runtime/text/clock.h"
#include "runtime/text/dates.h"

namespace {

using namespace integritytest;
using addresses::ChildKind;
using addresses::StorePrimary;

// The one message box a failed StorePrimary shows, whether another process holds the lock or
// another station changed the record after it was read; the failing tests compare boxes() against
// exactly this one entry.
const std::string kFailed = "Transaktions Fehler: Daten konten nicht geschrieben werden";

// Each test starts with address 17 stored with TEL "0211 1", ERFASSTAM 5 and ERFASSTUM 6, and with
// the Adressen table acquired in SetUp and released in TearDown.
struct StorePrimaryTest : TableFixture {
    // Holds the clock at one instant for the fixture's lifetime, so the today and now read in
    // SetUp equal the change stamps StorePrimary writes later.
    runtime::text::ScopedTestClock clock{{2024, 3, 5, 10, 30, 0, 0}};
    std::int32_t today = 0;
    std::int32_t now = 0;

    void SetUp() override
    {
        TableFixture::SetUp();
        today = runtime::text::today();
        now = runtime::text::clockTime();
        // The change stamps GEÄNDERTAM and GEÄNDERTUM are not given here;
        // TheSameValueAgainSetsNoStamp reads them back as "0".
        add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)},
                                {"NAME", "Weber"},
                                {"TEL", "0211 1"},
                                {"ERFASSTAM", std::int64_t(5)},
                                {"ERFASSTUM", std::int64_t(6)}});
        AcquireTable(TableId::Adressen);
    }
    void TearDown() override
    {
        ReleaseTable(TableId::Adressen);
        TableFixture::TearDown();
    }
    // Address 17 as stored, read under watch as the window's re-read does.
    void readAddress()
    {
        // The get must succeed (0) under watch; the watch is what makes a write fail when another
        // station changed the record between this read and StorePrimary, as the last test shows.
        t.ADR.ADRESSNR = 17;
        t.file(TableId::Adressen).watch();
        ASSERT_EQ(t.file(TableId::Adressen).get(t.ADR.KEYADRESSNR), 0);
    }
    // Only one address is stored, so row 0 of the column is address 17.
    static std::string stored(const char* field) { return column(TableId::Adressen, field).at(0); }
};

TEST_F(StorePrimaryTest, ALongNumberIsCutAndStoredWithTheChangeStampsAndAnEarlierChangeIsKept)
{
    // Another station renamed the address before the button was pressed.
    OtherStation other;
    // The other station writes before readAddress, so the read already sees "Weber-Neu" and the
    // write goes through while keeping that name.
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 17;
        ASSERT_EQ(o.file(TableId::Adressen).get(o.ADR.KEYADRESSNR), 0);
        o.ADR.NAME = "Weber-Neu";
        ASSERT_EQ(o.file(TableId::Adressen).put(), 0);
    });
    readAddress();
    // 25 characters go in; TEL keeps only the first 20, "0049 211 123456789 -", both in the buffer
    // and in the stored row.
    t.ADRPHO.NUMMER = "0049 211 123456789 - 1234"; // 25 characters

    EXPECT_TRUE(StorePrimary(ChildKind::Phone, t));

    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(t.ADR.TEL.get(), "0049 211 123456789 -");
    EXPECT_EQ(stored("TEL"), "0049 211 123456789 -");
    EXPECT_EQ(stored("NAME"), "Weber-Neu");
    // Both stamps equal the fixed clock's values read in SetUp, while the ERFASSTAM written at
    // creation stays 5.
    EXPECT_EQ(stored("GEÄNDERTAM"), std::to_string(today));
    EXPECT_EQ(stored("GEÄNDERTUM"), std::to_string(now));
    EXPECT_EQ(stored("ERFASSTAM"), "5");
    expectAllReleased({TableId::Adressen});
}

// Each kind copies exactly its fields: the postal address with its second
// street line but not its type, the bank connection's three fields.
TEST_F(StorePrimaryTest, EachKindStoresItsOwnFields)
{
    const struct {
        ChildKind kind;
        std::function<void(Tables&)> entry;
        std::vector<std::pair<const char*, const char*>> expected;
    } cases[] = {
        {ChildKind::Postal,
         [](Tables& c) {
             c.ADRADR.LANDESID = "D";
             c.ADRADR.BUNDESLAND = "Bayern";
             c.ADRADR.STRASSE = "Hauptstr. 1";
             c.ADRADR.STRASSE2 = "Hinterhaus";
             c.ADRADR.PLZ = "80331";
             c.ADRADR.POSTFACH = "12 34";
             c.ADRADR.ORT = "München";
             c.ADRADR.TYP = "Lieferung";
         },
         {{"LANDESID", "D"}, {"BUNDESLAND", "Bayern"}, {"STRASSE", "Hauptstr. 1"}, {"STRASSE2", "Hinterhaus"},
          {"PLZ", "80331"}, {"POSTFACH", "12 34"}, {"ORT", "München"}}},
        {ChildKind::Bank,
         [](Tables& c) {
             c.ADRBANK.BANK = "Sparkasse";
             c.ADRBANK.BLZ = "300 500 00";
             c.ADRBANK.KONTONR = "4711";
         },
         {{"BANKVERBINDUNG1", "Sparkasse"}, {"BLZ1", "300 500 00"}, {"KTONR1", "4711"}}},
        {ChildKind::EMail, [](Tables& c) { c.ADREMA.ADRESSE = "info@weber.example"; },
         {{"EMAIL", "info@weber.example"}}},
        {ChildKind::Web, [](Tables& c) { c.ADRWEB.URL = "www.weber.example"; }, {{"WWW", "www.weber.example"}}},
        {ChildKind::Fax, [](Tables& c) { c.ADRFAX.NUMMER = "0211 2"; }, {{"FAX", "0211 2"}}},
    };
    // Each case re-reads the address under watch before its entry is filled, so every write starts
    // from a fresh read.
    for (const auto& c : cases) {
        readAddress();
        c.entry(t);
        EXPECT_TRUE(StorePrimary(c.kind, t));
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(stored(field), value) << field;
    }
    // None of the cases is a phone entry, so the seeded telephone number must be untouched after
    // all five writes.
    EXPECT_EQ(stored("TEL"), "0211 1");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(StorePrimaryTest, TheSameValueAgainSetsNoStamp)
{
    readAddress();
    // The same number as the seeded TEL, so nothing changes and both stamps stay at "0".
    t.ADRPHO.NUMMER = "0211 1";
    EXPECT_TRUE(StorePrimary(ChildKind::Phone, t));
    EXPECT_EQ(stored("GEÄNDERTAM"), "0");
    EXPECT_EQ(stored("GEÄNDERTUM"), "0");
}

TEST_F(StorePrimaryTest, AnotherStationsLockFailsAfterTheWaitAndWritesNothing)
{
    const auto before = contents(TableId::Adressen);
    // A separate process holds a lock on the table's file for as long as this object lives.
    auto exporter = std::make_unique<LockingProcess>(dir.file("ADRESSEN.TPS"));
    ASSERT_TRUE(exporter->locked());
    readAddress();
    t.ADRPHO.NUMMER = "0211 9";
    const auto start = std::chrono::steady_clock::now();

    EXPECT_FALSE(StorePrimary(ChildKind::Phone, t));

    // StorePrimary keeps trying for at least about two seconds (1900 ms allows for timer slack)
    // before it gives up with the box.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_EQ(boxes(), std::vector<std::string>{kFailed});
    expectAllReleased({TableId::Adressen});
    // The lock is dropped before the table is read back, which must equal the snapshot taken
    // before the attempt.
    exporter.reset();
    EXPECT_EQ(contents(TableId::Adressen), before);
}

TEST_F(StorePrimaryTest, AChangeByAnotherStationAfterTheReadFailsTheWriteAndIsKept)
{
    readAddress();
    OtherStation other;
    other([](Tables& o) {
        ASSERT_EQ(o.file(TableId::Adressen).open(SharedOpenMode), 0);
        o.ADR.ADRESSNR = 17;
        ASSERT_EQ(o.file(TableId::Adressen).get(o.ADR.KEYADRESSNR), 0);
        o.ADR.NAME = "Schmidt";
        ASSERT_EQ(o.file(TableId::Adressen).put(), 0);
    });
    // The snapshot is taken after the other station's rename, so an equal table afterwards means
    // StorePrimary wrote nothing at all, and "Schmidt" and the seeded TEL survive.
    const auto before = contents(TableId::Adressen);
    t.ADRPHO.NUMMER = "0211 9";

    EXPECT_FALSE(StorePrimary(ChildKind::Phone, t));

    EXPECT_EQ(boxes(), std::vector<std::string>{kFailed});
    EXPECT_EQ(contents(TableId::Adressen), before);
    EXPECT_EQ(stored("NAME"), "Schmidt");
    EXPECT_EQ(stored("TEL"), "0211 1");
    expectAllReleased({TableId::Adressen});
}

} // namespace
