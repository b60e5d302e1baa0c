/*
 * Checks the shipped data files in the source tree's data directory, and the reader that loads
 * them. readShipped parses a file with readShippedContents into a record type and copies every
 * field's value into a row after each record, so a test can inspect the whole table. The content
 * tests check counts, uniqueness and required entries of the country, federal-state and date-name
 * files. The refusal tests feed small in-memory texts and expect either a ShippedContentsError
 * with the line and cause, or a given number of accepted records.
 */
#include "core/shippedtables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/tables.h"
#include "runtime/text/characters.h"

namespace {
using namespace core;

std::filesystem::path dataDir()
{
    // KORV_SOURCE_DIR has to be defined at build time as the source root, so the files are found
    // from the checkout and not from the working directory.
    return std::filesystem::path(KORV_SOURCE_DIR) / "data";
}

// R must be a record type whose fields match the file's header. The callback runs once per data
// line while record holds that line's values, so each row stores the values taken at that moment,
// before record is refilled for the next line.
template <class R>
std::vector<std::vector<runtime::Value>> readShipped(const char* file)
{
    std::ifstream in(dataDir() / file);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a missing file is reported and the function still returns.
    EXPECT_TRUE(in.good()) << file;
    R record;
    std::vector<std::vector<runtime::Value>> rows;
    readShippedContents(in, record, [&] {
        std::vector<runtime::Value> row;
        for (auto* field : record.fields())
            row.push_back(field->value());
        rows.push_back(row);
    });
    return rows;
}

std::string text(const runtime::Value& v) { return runtime::valueToText(v); }

TEST(ShippedContents, CountriesHaveUniqueCodesAndNames)
{
    const auto rows = readShipped<Land>("LAND.txt");
    ASSERT_GE(rows.size(), 40u);
    std::set<std::string> codes;
    for (const auto& row : rows) {
        // The key ignores case, so codes must differ in more than case.
        EXPECT_TRUE(codes.insert(runtime::text::upper(text(row[0]))).second) << text(row[0]);
        EXPECT_FALSE(text(row[1]).empty()) << text(row[0]);
        // rfind with start position 0 can only match at the beginning, so it returns 0 exactly
        // when the third column starts with "00".
        EXPECT_EQ(text(row[2]).rfind("00", 0), 0u) << text(row[0]);
    }
    EXPECT_TRUE(codes.count("D"));
    EXPECT_TRUE(codes.count("A"));
    EXPECT_TRUE(codes.count("CH"));
    // The file's order is part of the contract: the first two rows must be these two countries, in
    // this order.
    EXPECT_EQ(text(rows[0][1]), "Deutschland");
    EXPECT_EQ(text(rows[1][1]), "Österreich");
}

TEST(ShippedContents, SixteenFederalStatesWithZeroParameters)
{
    const auto rows = readShipped<LstParam>("LSTPARAM.txt");
    ASSERT_EQ(rows.size(), 16u);
    std::set<std::string> states;
    for (const auto& row : rows) {
        EXPECT_TRUE(states.insert(runtime::text::upper(text(row[0]))).second) << text(row[0]);
        for (std::size_t i = 1; i < row.size(); ++i)
            EXPECT_EQ(runtime::valueToNumber(row[i]), 0) << text(row[0]) << " field " << i;
    }
    EXPECT_TRUE(states.count("BADEN-WÜRTTEMBERG"));
    EXPECT_TRUE(states.count("THÜRINGEN"));
}

TEST(ShippedContents, GermanDateNamesCoverEveryKindOnce)
{
    const auto rows = readShipped<DATETIME>("DATETIME.txt");
    // Indexed by subject kind 1 to 5; index 0 is unused so the subject indexes directly. Example:
    // subject 2 allows numbers 1 to 7.
    const int entriesPerKind[] = {0, 12, 7, 4, 12, 4};
    std::set<std::pair<int, int>> seen;
    for (const auto& row : rows) {
        EXPECT_EQ(text(row[0]), "German");
        const int subject = int(runtime::valueToNumber(row[1]));
        const int number = int(runtime::valueToNumber(row[2]));
        ASSERT_GE(subject, 1);
        ASSERT_LE(subject, 5);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, entriesPerKind[subject]);
        EXPECT_TRUE(seen.insert({subject, number}).second) << subject << "/" << number;
        EXPECT_FALSE(text(row[3]).empty());
        // Months and days carry an abbreviation, the other kinds none.
        EXPECT_EQ(text(row[4]).empty(), subject > 2) << text(row[3]);
    }
    // 12+7+4+12+4 = 39 pairs. Together with the uniqueness check above, each kind's numbers 1..n
    // must then appear exactly once.
    EXPECT_EQ(seen.size(), 12u + 7u + 4u + 12u + 4u);
}

TEST(ShippedContents, TextThatDoesNotFitItsTableIsRefused)
{
    struct Case {
        const char* name;
        const char* input;
        const char* message;
    } cases[] = {
        {"unknown field", "LANDESID | NAME\nD | x\n", "line 1: no field NAME in Land"},
        {"too few values", "# comment\nLANDESID | LAND\nD\n", "line 3: 1 values for 2 fields"},
        {"too many values", "LANDESID|LAND\nD|Deutschland|0049\n", "line 2: 3 values for 2 fields"},
        {"too wide", "LANDESID\nABCDEF\n", "line 2: \"ABCDEF\" is wider than LANDESID (5)"},
        {"no header", "# only a comment\n\n", "no line naming the fields"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        Land record;
        try {
            // The callback does nothing; the case only asks whether the reader throws, and
            // returning normally is itself the failure.
            readShippedContents(in, record, [] {});
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const ShippedContentsError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

TEST(ShippedContents, NumbersMustBeWholeAndFitTheirField)
{
    struct Case {
        const char* input;
        // accepted means the reader took the line without throwing. An empty number is accepted. A
        // non-number, a fraction, 256 and -1 are refused, because each either is not a whole
        // number or does not fit the field.
        bool accepted;
    } cases[] = {
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|1|12\n", true},
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|1|\n", true},
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|x|1\n", false},
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|1|2.5\n", false},
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|256|1\n", false},
        {"LANGUAGE|SUBJECT|NUMBER\nGerman|-1|1\n", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        DATETIME record;
        int added = 0;
        bool accepted = true;
        try {
            readShippedContents(in, record, [&] { ++added; });
        } catch (const ShippedContentsError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.input;
        // A refused line throws before its callback, so it adds nothing; an accepted line adds
        // exactly one record.
        EXPECT_EQ(added, c.accepted ? 1 : 0) << c.input;
    }

    // With two decimals allowed, 9.35 is taken and its callback runs. Then 9.355 throws, so
    // exactly one value is collected before the error.
    std::istringstream decimals("BUNDESLAND|RVPROZ\nBayern|9.35\nBerlin|9.355\n");
    LstParam state;
    std::vector<double> taken;
    EXPECT_THROW(readShippedContents(decimals, state, [&] { taken.push_back(state.RVPROZ.get()); }),
                 ShippedContentsError);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_DOUBLE_EQ(taken[0], 9.35);
}

} // namespace
