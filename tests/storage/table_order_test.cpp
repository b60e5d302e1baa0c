// Reading tables in key order: collation, optional and unique keys, the place
// NEXT continues from after writes, positions in runs of equal keys.

#include <algorithm>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "storage_fixtures.h"

namespace {
using namespace storagetest;
using Strings = std::vector<std::string>;

// SetUp creates and opens the table, so each test starts with an open, empty file.
struct TableOrder : ::testing::Test {
    testsupport::TempDir dir;
    People p;
    TableFile file{p};
    void SetUp() override { createAndOpen(file); }
};

TEST_F(TableOrder, KeyOrderIsGermanWithoutRegardToCaseAndStableForDuplicates)
{
    addPeople(file, {"Zander", "Müller", "MEIER", "Muller", "Mueller", "Äpfel", "Meier", "abel", "meier"});
    // MEIER, Meier and meier are equal keys and keep their order of adding. Mueller, Muller and
    // Müller are not equal: if they were, adding order would put Müller first.
    const Strings expected = {"abel", "Äpfel", "MEIER", "Meier", "meier", "Mueller", "Muller", "Müller", "Zander"};
    file.set(p.KEYNAME);
    EXPECT_EQ(readNames(file), expected);
    file.set(p.KEYNAME);
    // Reading backward gives the exact reverse, runs of equal keys included.
    EXPECT_EQ(readNames(file, false), Strings(expected.rbegin(), expected.rend()));
    // File order is the order of adding.
    file.set();
    EXPECT_EQ(readNames(file).front(), "Zander");
}

TEST_F(TableOrder, OptionalKeysLeaveBlankValuesOut)
{
    struct Case {
        std::string name, firma;
    } rows[] = {{"A", "Beta"}, {"B", ""}, {"C", "alpha"}, {"", "Gamma"}};
    for (const auto& row : rows) {
        p.clear();
        p.NAME = row.name;
        p.FIRMA = row.firma;
        ASSERT_EQ(file.add(), NoError);
    }
    file.set(p.KEYFIRMA);
    Strings firms;
    while (file.next() == NoError)
        firms.push_back(p.FIRMA.get());
    EXPECT_EQ(firms, (Strings{"alpha", "Beta", "Gamma"}));
    // A key without the attribute keeps the blank name, first.
    file.set(p.KEYNAME);
    // The blank name comes first because it sorts before any text.
    EXPECT_EQ(readNames(file), (Strings{"", "A", "B", "C"}));
    // A number key leaves zero out.
    file.get(2);
    p.NR = 7;
    ASSERT_EQ(file.put(), NoError);
    file.set(p.KEYNR);
    EXPECT_EQ(readNames(file), (Strings{"B"}));
}

TEST_F(TableOrder, UniqueKeyRefusesAValueDifferingOnlyInCase)
{
    p.clear();
    p.INTERNID = "abc";
    ASSERT_EQ(file.add(), NoError);
    // The record just added is the current one, which DUPLICATE leaves out.
    p.INTERNID = "ABC";
    // DUPLICATE leaves out the current record, here abc itself, so ABC is not yet reported.
    EXPECT_FALSE(file.duplicate(p.KEYINTERNID));
    // Pointer 0 clears the current record; from now on abc counts as another record.
    file.get(0);
    p.clear();
    p.INTERNID = "ABC";
    EXPECT_TRUE(file.duplicate(p.KEYINTERNID));
    EXPECT_EQ(file.add(), CreatesDuplicateKey);
    EXPECT_EQ(ERROR(), "Creates Duplicate Key");
    // Blank values of an optional unique key are not values at all.
    for (int i = 0; i < 2; ++i) {
        p.clear();
        ASSERT_EQ(file.add(), NoError);
    }
    // PUT into the same conflict is refused and changes nothing.
    p.INTERNID = "Abc";
    // PUT changes the current record, one of the blank ones, to Abc, which clashes with abc.
    EXPECT_EQ(file.put(), CreatesDuplicateKey);
    file.set(p.KEYINTERNID);
    int count = 0;
    while (file.next() == NoError)
        ++count;
    // Only abc is in the key: the two blank values were never entered, and the refused PUT changed
    // nothing.
    EXPECT_EQ(count, 1);
}

TEST_F(TableOrder, NumericUniqueKeyAndDuplicateQuery)
{
    addPeople(file, {"a", "b"});
    // addPeople gave the two records NR 1 and 2.
    p.NR = 1;
    EXPECT_TRUE(file.duplicate(p.KEYNR));
    p.NR = 3;
    EXPECT_FALSE(file.duplicate(p.KEYNR));
    // The current record's own value is no duplicate of itself.
    ASSERT_EQ(file.get(p.KEYNR), RecordNotAvailable);
    p.NR = 2;
    ASSERT_EQ(file.get(p.KEYNR), NoError);
    EXPECT_FALSE(file.duplicate(p.KEYNR));
    // A key with duplicates never reports one.
    EXPECT_FALSE(file.duplicate(p.KEYNAME));
}

TEST_F(TableOrder, NextContinuesAfterTheFormerPlaceOfAWrittenRecord)
{
    // Charlie, third of five, is changed or deleted, and the rest of the reading is compared in
    // both directions.
    struct Case {
        const char* what;
        std::string newName; // "" means DELETE
        Strings restForward;
        Strings restBackward;
    } cases[] = {
        {"PUT moving the record to the end", "Zeta", {"Delta", "Echo", "Zeta"}, {"Bravo", "Alpha"}},
        {"PUT moving the record to the start", "Aaron", {"Delta", "Echo"}, {"Bravo", "Alpha", "Aaron"}},
        {"DELETE", "", {"Delta", "Echo"}, {"Bravo", "Alpha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file.create();
        file.open();
        addPeople(file, {"Alpha", "Bravo", "Charlie", "Delta", "Echo"});
        for (bool forward : {true, false}) {
            file.set(p.KEYNAME);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(file.next(), NoError);
            ASSERT_EQ(p.NAME.get(), "Charlie");
            if (c.newName.empty()) {
                ASSERT_EQ(file.del(), NoError);
            } else {
                p.NAME = c.newName;
                ASSERT_EQ(file.put(), NoError);
            }
            EXPECT_EQ(readNames(file, forward), forward ? c.restForward : c.restBackward);
            // Recreates the five records, so the backward pass starts from the same file as the
            // forward one.
            file.close();
            file.create();
            file.open();
            addPeople(file, {"Alpha", "Bravo", "Charlie", "Delta", "Echo"});
        }
        file.close();
    }
}

TEST_F(TableOrder, ResetToADeletedRecordContinuesAtItsPlace)
{
    addPeople(file, {"Anna", "Berta", "Clara", "Dora"});
    file.set(p.KEYNAME);
    file.next();
    file.next();
    // The position of Berta, the current record after two NEXT calls.
    const std::string berta = file.position(p.KEYNAME);
    file.del();
    file.set(p.KEYNAME);
    // Berta is gone, but forward reading goes on from her place with Clara, and backward reading
    // goes on with Anna.
    ASSERT_EQ(file.reset(p.KEYNAME, berta), NoError);
    EXPECT_EQ(readNames(file), (Strings{"Clara", "Dora"}));
    ASSERT_EQ(file.reset(p.KEYNAME, berta), NoError);
    EXPECT_EQ(readNames(file, false), (Strings{"Anna"}));
    EXPECT_EQ(file.reget(p.KEYNAME, berta), RecordNotAvailable);
}

TEST_F(TableOrder, PositionInARunOfEqualKeysNamesExactlyThatRecord)
{
    // addPeople numbers the records, so NR tells the four equal Meier keys apart.
    addPeople(file, {"Meier", "Abel", "MEIER", "meier", "Zorn", "Meier"});
    file.set(p.KEYNAME);
    std::vector<std::pair<std::string, std::int32_t>> seen;
    std::vector<std::string> positions;
    while (file.next() == NoError) {
        seen.emplace_back(p.NAME.get(), p.NR.get());
        positions.push_back(file.position(p.KEYNAME));
        EXPECT_LE(positions.back().size(), 512u);
    }
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(positions[i]);
        // RESET then NEXT gives that very record, then the one after it.
        ASSERT_EQ(file.reset(p.KEYNAME, positions[i]), NoError);
        ASSERT_EQ(file.next(), NoError);
        EXPECT_EQ(p.NR.get(), seen[i].second);
        if (i + 1 < seen.size()) {
            ASSERT_EQ(file.next(), NoError);
            EXPECT_EQ(p.NR.get(), seen[i + 1].second);
        }
        // RESET then PREVIOUS also starts at it.
        ASSERT_EQ(file.reset(p.KEYNAME, positions[i]), NoError);
        ASSERT_EQ(file.previous(), NoError);
        EXPECT_EQ(p.NR.get(), seen[i].second);
        // REGET reads exactly that record.
        p.clear();
        ASSERT_EQ(file.reget(p.KEYNAME, positions[i]), NoError);
        EXPECT_EQ(p.NR.get(), seen[i].second);
        EXPECT_EQ(p.NAME.get(), seen[i].first);
    }
    // A string that is not a position is refused.
    EXPECT_EQ(file.reset(p.KEYNAME, "not a position"), RecordNotAvailable);
}

TEST_F(TableOrder, PositionResetAndRegetInFileOrder)
{
    // File order is the order of adding: Dora, Anna, Clara, Berta.
    addPeople(file, {"Dora", "Anna", "Clara", "Berta"});
    file.set();
    ASSERT_EQ(file.next(), NoError);
    ASSERT_EQ(file.next(), NoError);
    ASSERT_EQ(p.NAME.get(), "Anna");
    const std::string anna = file.position();
    ASSERT_EQ(file.next(), NoError);
    const std::string clara = file.position();
    EXPECT_NE(anna, clara);

    // RESET then NEXT starts at Anna herself, and backward from Clara starts at Clara.
    ASSERT_EQ(file.reset(anna), NoError);
    EXPECT_EQ(readNames(file), (Strings{"Anna", "Clara", "Berta"}));
    ASSERT_EQ(file.reset(clara), NoError);
    EXPECT_EQ(readNames(file, false), (Strings{"Clara", "Anna", "Dora"}));
    p.clear();
    ASSERT_EQ(file.reget(anna), NoError);
    EXPECT_EQ(p.NAME.get(), "Anna");
    // Gone meanwhile: REGET finds nothing, RESET continues at its place.
    ASSERT_EQ(file.del(), NoError);
    EXPECT_EQ(file.reget(anna), RecordNotAvailable);
    ASSERT_EQ(file.reset(anna), NoError);
    EXPECT_EQ(readNames(file), (Strings{"Clara", "Berta"}));
    ASSERT_EQ(file.reset(anna), NoError);
    EXPECT_EQ(readNames(file, false), (Strings{"Dora"}));
    // A key position is not a file order position.
    EXPECT_EQ(file.reset("'Anna'#2"), RecordNotAvailable);
}

// A key over a long text: its positions could exceed 512 characters.
struct LongTexts : Record {
    // PATH is 300 characters wide, and KEYPATH allows duplicates.
    LongTexts() : Record("LongTexts", "LNG", "LONGTEXTS.TPS") {}
    StringField PATH{this, "PATH", 300};
    LongField NR{this, "NR"};
    Key KEYPATH{this, "KEYPATH", {&PATH}, Key::Duplicates};
};

TEST(TablePositions, PositionsOfVeryLongKeysStayWithin512CharactersAndFindTheirRecord)
{
    testsupport::TempDir dir;
    LongTexts t;
    TableFile file(t);
    createAndOpen(file);
    // Quotes are doubled in a position; umlauts count as one character.
    const std::string quotes(300, '\'');
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "ä";
    // The quotes path is added twice, as records 2 and 4, giving one run of equal keys.
    const std::vector<std::string> paths = {"short", quotes, umlauts, quotes, "zz"};
    int nr = 0;
    for (const auto& path : paths) {
        t.PATH = path;
        t.NR = ++nr;
        ASSERT_EQ(file.add(), NoError);
    }
    file.set(t.KEYPATH);
    std::vector<std::int32_t> order;
    std::vector<std::string> positions;
    while (file.next() == NoError) {
        order.push_back(t.NR.get());
        positions.push_back(file.position(t.KEYPATH));
        std::size_t characters = 0;
        // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: ä,
        // two bytes, counts as one.
        for (char c : positions.back())
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(characters, 512u) << t.NR.get();
    }
    ASSERT_EQ(order.size(), paths.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(file.reset(t.KEYPATH, positions[i]), NoError);
        ASSERT_EQ(file.next(), NoError);
        EXPECT_EQ(t.NR.get(), order[i]);
        if (i + 1 < order.size()) {
            ASSERT_EQ(file.next(), NoError);
            EXPECT_EQ(t.NR.get(), order[i + 1]);
        }
        ASSERT_EQ(file.reset(t.KEYPATH, positions[i]), NoError);
        ASSERT_EQ(file.previous(), NoError);
        EXPECT_EQ(t.NR.get(), order[i]);
    }
    // Only the short position keeps the place of a record deleted meanwhile.
    const std::size_t shortOne = std::size_t(std::find(order.begin(), order.end(), 1) - order.begin());
    const std::size_t longOne = std::size_t(std::find(order.begin(), order.end(), 2) - order.begin());
    ASSERT_EQ(file.get(1), NoError);
    ASSERT_EQ(file.del(), NoError);
    ASSERT_EQ(file.get(2), NoError);
    ASSERT_EQ(file.del(), NoError);
    EXPECT_EQ(file.reset(t.KEYPATH, positions[shortOne]), NoError);
    // After its record is deleted, the position of the long quote path is no longer accepted,
    // while the short one still finds its place.
    EXPECT_EQ(file.reset(t.KEYPATH, positions[longOne]), RecordNotAvailable);
}

TEST_F(TableOrder, SetWithStartValueAndTheEnds)
{
    addPeople(file, {"Anna", "Berta", "Clara", "Dora"});
    struct Case {
        std::string start;
        bool forward;
        Strings expected;
    } cases[] = {
        {"b", true, {"Berta", "Clara", "Dora"}},
        {"Bz", true, {"Clara", "Dora"}},
        {"BERTA", false, {"Berta", "Anna"}},
        {"Bz", false, {"Berta", "Anna"}},
        {"Zz", true, {}},
        {"", true, {"Anna", "Berta", "Clara", "Dora"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        p.NAME = c.start;
        ASSERT_EQ(file.setFrom(p.KEYNAME), NoError);
        EXPECT_EQ(readNames(file, c.forward), c.expected);
    }
    // 33 at the end leaves the buffer as it was.
    file.set(p.KEYNAME);
    while (file.next() == NoError) {
    }
    // After the loop the buffer holds Dora, the last record read.
    EXPECT_EQ(p.NAME.get(), "Dora");
    EXPECT_EQ(file.next(), RecordNotAvailable);
    EXPECT_EQ(ERROR(), "Record Not Available");
    EXPECT_EQ(p.NAME.get(), "Dora");
}

TEST_F(TableOrder, EofIsTrueOnceTheLastRecordWasRead)
{
    addPeople(file, {"Anna", "Berta"});
    file.set(p.KEYNAME);
    EXPECT_FALSE(file.eof());
    file.next();
    EXPECT_FALSE(file.eof());
    file.next();
    // EOF turns true once Berta, the last record, has been read, without reading anything beyond
    // her into the buffer.
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(p.NAME.get(), "Berta"); // looking ahead reads nothing
}

TEST_F(TableOrder, KeyOfThreeFieldsOrdersAndSeeksAcrossItsFields)
{
    Names n;
    TableFile names(n);
    createAndOpen(names);
    addNames(names, {{"German", 2, 1, "Sonntag"}, {"english", 1, 2, "February"}, {"German", 1, 2, "Februar"},
                     {"German", 1, 1, "Januar"}, {"English", 1, 1, "January"}, {"German", 2, 2, "Montag"}});
    // Unique across all three fields, without regard to case.
    n.LANGUAGE = "GERMAN";
    n.SUBJECT = 1;
    n.NUMBER = 1;
    EXPECT_EQ(names.add(), CreatesDuplicateKey);

    names.set(n.LANGUAGEKEY);
    Strings order;
    std::vector<std::string> positions;
    while (names.next() == NoError) {
        order.push_back(n.TRANSLATION.get());
        positions.push_back(names.position(n.LANGUAGEKEY));
    }
    // English sorts before German, then SUBJECT, then NUMBER. The two English spellings differ
    // only in case.
    EXPECT_EQ(order, (Strings{"January", "February", "Januar", "Februar", "Sonntag", "Montag"}));
    // From the last record of a run of equal first fields, NEXT crosses into the next run.
    ASSERT_EQ(names.reset(n.LANGUAGEKEY, positions[1]), NoError);
    names.next();
    names.next();
    EXPECT_EQ(n.TRANSLATION.get(), "Januar");
    names.previous();
    EXPECT_EQ(n.TRANSLATION.get(), "February");
    // GET by the key's values.
    n.LANGUAGE = "german";
    n.SUBJECT = 2;
    n.NUMBER = 2;
    ASSERT_EQ(names.get(n.LANGUAGEKEY), NoError);
    EXPECT_EQ(n.TRANSLATION.get(), "Montag");
}

} // namespace
