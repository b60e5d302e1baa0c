/*
 * Tests LoadDateNames, which merges the DATETIME.TPS records of one language into the store
 * returned by dateNames(), and makeShippedTables, which builds LAND.TPS, LSTPARAM.TPS and
 * DATETIME.TPS from the text files in the source data folder. Each test starts from an empty store
 * filled by SetDateNameDefaults, and TearDown puts back the store saved when the fixture was
 * built. The ScriptedProgram answers and records every message box, so a test can check a Stop
 * prompt's text and buttons and whether the program halted. Tables are written under a separate
 * ThreadData so the fixture's own table files stay closed until the code under test opens them.
 */
#include "core/datenames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/tempdir.h"
#include "core/shippedtables.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "scriptedprogram.h"

namespace {
using namespace core;
namespace st = runtime::storage;
namespace ui = runtime::ui;

std::filesystem::path shippedDataDir()
{
    // The shipped .txt sources lie in the data folder under KORV_SOURCE_DIR; the broken-text test
    // copies two of them from here.
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

struct LoadingDateNames : ::testing::Test {
    // The working folder: relative names such as DATETIME.TPS resolve inside it, which the
    // existence checks rely on.
    testsupport::TempDir dir;
    coretest::ScriptedProgram program;
    runtime::ThreadData station;
    // Declared before `saved`, so the store is copied only after this station is current.
    runtime::ScopedThreadData current{station};
    // Restored in TearDown so names loaded by one test never reach the next.
    DateNameStore saved = dateNames();

    void SetUp() override
    {
        // Clearing first means only SetDateNameDefaults decides the starting names, such as
        // "Januari" for the first month and "Sunday" for the first day, which later assertions
        // compare against.
        dateNames() = DateNameStore{};
        SetDateNameDefaults();
    }
    void TearDown() override { dateNames() = saved; }

    // One DATETIME record; `abbreviation` stays empty unless given.
    struct Row {
        const char* language;
        int subject;
        int number;
        const char* name;
        const char* abbreviation = "";
    };
    // DATETIME.TPS in the working folder with these records, written by another station.
    static void makeDateTime(std::initializer_list<Row> rows)
    {
        // Writing as another station leaves the fixture's DATETIME file closed, as the tests check
        // after loading.
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = st::tableFor<DATETIME>();
        // An ASSERT failing in this helper returns only from the helper, so the test goes on with
        // a table that is missing or incomplete.
        ASSERT_EQ(file.create(), 0);
        ASSERT_EQ(file.open(), 0);
        // The record buffer is reused: each add stores the fields as set just before it.
        DATETIME& r = file.record<DATETIME>();
        for (const Row& row : rows) {
            r.LANGUAGE = row.language;
            // Subject and number are narrowed to one byte, so a value of 256 would be stored as 0.
            r.SUBJECT = std::uint8_t(row.subject);
            r.NUMBER = std::uint8_t(row.number);
            r.TRANSLATION = row.name;
            r.ABBREVIATION = row.abbreviation;
            ASSERT_EQ(file.add(), 0);
        }
        ASSERT_EQ(file.close(), 0);
    }
};

TEST_F(LoadingDateNames, MissingTableShowsTheStopPrompt)
{
    // The scripted answer is taken by the first box shown, here the Stop prompt.
    program.answer({ui::BUTTON::IGNORE});
    LoadDateNames("German");
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{"Stop: File Not Found (DATETIME.TPS)"}));
    EXPECT_EQ(program.shown()[0].buttons, ui::BUTTON::ABORT | ui::BUTTON::IGNORE);
    EXPECT_FALSE(program.halted);
    // Going on keeps the names, takes the language, and creates nothing.
    EXPECT_EQ(dateNames().monthNames[0], "Januari");
    EXPECT_EQ(dateNames().language, "German");
    // Going on from the prompt must neither create the missing file nor leave a handle open.
    EXPECT_FALSE(std::filesystem::exists("DATETIME.TPS"));
    EXPECT_FALSE(st::tableFor<DATETIME>().isOpen());
}

TEST_F(LoadingDateNames, AbortAtTheStopPromptEndsTheProgram)
{
    program.answer({ui::BUTTON::ABORT});
    // Abort throws ProgramHalted out of LoadDateNames and ends the program with exit code 0.
    EXPECT_THROW(LoadDateNames("German"), ui::ProgramHalted);
    EXPECT_TRUE(program.halted);
    EXPECT_EQ(program.exitCode, 0);
}

TEST_F(LoadingDateNames, TableDeniedByAnotherStationShowsTheStopPrompt)
{
    makeDateTime({{"German", 1, 1, "Januar", "Jan"}});
    // Declared outside the braces so that `other` and the file it opened with DenyAll outlive the
    // block, keeping the lock while the fixture loads.
    runtime::ThreadData other;
    {
        runtime::ScopedThreadData use(other);
        ASSERT_EQ(st::tableFor<DATETIME>().open(st::ReadWrite | st::DenyAll), 0);
    }
    program.answer({ui::BUTTON::IGNORE});
    LoadDateNames("German");
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{"Stop: File Is Already Locked (DATETIME.TPS)"}));
    EXPECT_EQ(dateNames().monthNames[0], "Januari");
}

TEST_F(LoadingDateNames, OnlyMonthRecordsLeaveTheDayNames)
{
    makeDateTime({{"German", 1, 1, "Januar", "Jan"}, {"German", 1, 3, "März", "Mär"}});
    // Only month records exist: those names and abbreviations change, the day names keep their
    // defaults and no box is shown.
    LoadDateNames("German");
    EXPECT_TRUE(program.shown().empty());
    EXPECT_EQ(dateNames().monthNames[0], "Januar");
    EXPECT_EQ(dateNames().monthNames[1], "Februari");
    EXPECT_EQ(dateNames().monthAbbreviations[2], "Mär");
    EXPECT_EQ(dateNames().dayNames[0], "Sunday");
    EXPECT_EQ(dateNames().dayNames[6], "Saturday");
    EXPECT_FALSE(st::tableFor<DATETIME>().isOpen());
}

TEST_F(LoadingDateNames, ReadingStopsAtTheFirstRecordOfAnotherLanguage)
{
    // The key ignores case, so "GERMAN" sorts among the German records.
    makeDateTime({{"German", 1, 1, "Januar", "Jan"},
                  {"GERMAN", 1, 2, "FEBRUAR", "FEB"},
                  {"German", 1, 3, "März", "Mär"},
                  {"English", 1, 4, "April", "Apr"},
                  {"Dutch", 1, 5, "Mei", "Mei"}});
    LoadDateNames("German");
    EXPECT_EQ(dateNames().monthNames[0], "Januar");
    // "GERMAN" sorts second but differs in case from the requested language, so reading stops
    // there: its FEBRUAR and the later März are both left out, and the defaults remain.
    EXPECT_EQ(dateNames().monthNames[1], "Februari");
    EXPECT_EQ(dateNames().monthNames[2], "March");
}

TEST_F(LoadingDateNames, UnknownKindsAreSkippedAndReadingGoesOn)
{
    makeDateTime({{"German", 1, 1, "Januar", "Jan"},
                  {"German", 3, 9, "Neunte", ""},
                  {"German", 5, 1, "Nacht", ""},
                  {"German", 6, 1, "Sechs", "Sec"},
                  {"German", 7, 1, "Sieben", "Sie"}});
    // Records the loader does not take are passed over without a message and reading goes on, as
    // the day part from subject 5 after the skipped subject 3 shows; the season names keep their
    // defaults.
    LoadDateNames("German");
    EXPECT_EQ(dateNames().monthNames[0], "Januar");
    EXPECT_EQ(dateNames().dayPartNames[0], "Nacht");
    EXPECT_EQ(dateNames().seasonNames, (std::array<std::string, 4>{"winter", "spring", "summer", "autumn"}));
    EXPECT_TRUE(program.shown().empty());
}

TEST_F(LoadingDateNames, AnotherLanguageLoadedLaterMergesOverTheFirst)
{
    makeDateTime({{"Dutch", 1, 1, "januari", "jan"}, {"German", 1, 1, "Januar", "Jan"},
                  {"German", 2, 1, "Sonntag", "So"}});
    LoadDateNames("German");
    // The second load replaces only the names it finds: Dutch has just the first month, so the
    // German day name stays.
    LoadDateNames("Dutch");
    EXPECT_EQ(dateNames().language, "Dutch");
    EXPECT_EQ(dateNames().monthNames[0], "januari");
    EXPECT_EQ(dateNames().dayNames[0], "Sonntag");
    // A language name is cut to ten characters.
    LoadDateNames("Plattdeutsch");
    EXPECT_EQ(dateNames().language, "Plattdeuts");
}

TEST_F(LoadingDateNames, ShippedTablesAreMadeOnceAndNeverOverwritten)
{
    // From the source data folder into the working folder; the result lists the tables it made,
    // three on a fresh folder.
    const auto created = makeShippedTables(shippedDataDir().string(), dir.path().string());
    EXPECT_EQ(created.size(), 3u);
    for (const char* file : {"LAND.TPS", "LSTPARAM.TPS", "DATETIME.TPS"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;

    LoadDateNames("German");
    EXPECT_TRUE(program.shown().empty());
    EXPECT_EQ(dateNames().monthNames[0], "Januar");
    EXPECT_EQ(dateNames().monthNames[2], "März");
    EXPECT_EQ(dateNames().dayNames[0], "Sonntag");
    EXPECT_EQ(dateNames().dayAbbreviations[6], "Sa");
    EXPECT_EQ(dateNames().seasonNames[1], "Frühling");
    EXPECT_EQ(dateNames().zodiacNames[4], "Löwe");
    EXPECT_EQ(dateNames().dayPartNames[3], "Abend");

    // A country the user took out stays out: existing files are never replaced.
    {
        st::TableFile& land = st::tableFor<Land>();
        ASSERT_EQ(land.open(), 0);
        // Looks up the country by KEYID, checks it, then deletes it so the second run can show
        // that it is not restored.
        land.record<Land>().LANDESID = "D";
        ASSERT_EQ(land.get(land.record<Land>().KEYID), 0);
        EXPECT_EQ(land.record<Land>().LAND.get(), "Deutschland");
        ASSERT_EQ(land.del(), 0);
        ASSERT_EQ(land.close(), 0);
    }
    // Every file exists now, so the second run makes nothing.
    EXPECT_TRUE(makeShippedTables(shippedDataDir().string(), dir.path().string()).empty());
    st::TableFile& land = st::tableFor<Land>();
    ASSERT_EQ(land.open(), 0);
    // The lowercase "d" finds nothing while "a" finds Österreich, so lookups ignore case and the
    // deleted record was not added back.
    land.record<Land>().LANDESID = "d";
    EXPECT_EQ(land.get(land.record<Land>().KEYID), st::RecordNotAvailable);
    land.record<Land>().LANDESID = "a";
    ASSERT_EQ(land.get(land.record<Land>().KEYID), 0);
    EXPECT_EQ(land.record<Land>().LAND.get(), "Österreich");
    land.close();

    st::TableFile& states = st::tableFor<LstParam>();
    ASSERT_EQ(states.open(), 0);
    int count = 0;
    // Positions before the first record in KEYBUNDESLAND order; each successful next counts one
    // record.
    states.set(states.record<LstParam>().KEYBUNDESLAND);
    while (states.next() == 0)
        ++count;
    EXPECT_EQ(count, 16);
    states.close();
}

TEST_F(LoadingDateNames, BrokenShippedTextLeavesNoFileBehind)
{
    testsupport::TempDir data; // becomes the working folder; the tables go to `dir`
    for (const char* file : {"LAND.txt", "LSTPARAM.txt"})
        std::filesystem::copy_file(shippedDataDir() / file, data.path() / file);
    // The second data row has "x" in its NUMBER column, which makes the text unreadable as a
    // table.
    std::ofstream(data.path() / "DATETIME.txt") << "LANGUAGE|SUBJECT|NUMBER|TRANSLATION\nGerman|1|1|Januar\n"
                                                   "German|1|x|Februar\n";
    EXPECT_THROW(makeShippedTables(data.path().string(), dir.path().string()), ShippedContentsError);
    // LAND.TPS, made before the broken source was reached, is kept; DATETIME.TPS is not left
    // half-built.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LAND.TPS"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "DATETIME.TPS"));
}

} // namespace
