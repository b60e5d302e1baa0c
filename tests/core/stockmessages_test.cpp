/*
 * Tests the stock message catalogue and the error placeholder it fills. composeStockMessage turns
 * a message number, two insert texts and an ErrorInEffect into a caption, text, icon, buttons,
 * default button and halt text, or into nothing for unused numbers. takeErrorInEffect supplies the
 * placeholder: the error saved by KeepLastError once, then the storage layer's current error.
 * ShowStockMessage0/1 compose a message, show it through the scripted responder and, for the fatal
 * ones, halt. KeptErrorReset clears both error stores around each fixture test so that no error
 * carries over.
 */
#include "core/stockmessages.h"

#include <fstream>

#include <gtest/gtest.h>

#include "../support/tempdir.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/errors.h"
#include "runtime/storage/table.h"
#include "runtime/text/characters.h"
#include "scriptedprogram.h"

using namespace core;
namespace st = runtime::storage;

namespace {

// The kept error and the storage error are shared state, so both are reset before and after each
// test so that every test starts with no error.
struct KeptErrorReset : ::testing::Test {
    void SetUp() override
    {
        keptError() = KeptError{};
        st::clearError();
    }
    void TearDown() override
    {
        keptError() = KeptError{};
        st::clearError();
    }
};

TEST(StockMessageText, EveryMessageAsWritten)
{
    // t1 and t2 are the insert texts. halt is the text of the Halt box that follows, and is empty
    // where the message never ends the program.
    struct Case {
        int number;
        const char* t1;
        const char* t2;
        const char* caption;
        const char* text;
        StockIcon icon;
        int buttons;
        int defaultButton;
        const char* halt;
    } cases[] = {
        {1, "ADRESSEN.TPS  ", "", "Invalid File", "Error: (E) accessing ADRESSEN.TPS.  Press OK to end this application.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, "Invalid File!"},
        {2, "ADRKAT.TPS", "", "Invalid Key", "ADRKAT.TPS key file is invalid.  Do you want to rebuild the key?",
         StockIcon::Question, ButtonYes + ButtonNo, ButtonYes, "Invalid Key!"},
        {3, "ADRKAT.TPS", "", "Key Rebuild Error",
         "Error: (E) repairing key for ADRKAT.TPS.  Press OK to end this application.", StockIcon::Exclamation,
         ButtonOk, ButtonOk, "Error Rebuilding Key!"},
        {4, "TITEL.TPS", "", "File Creation Error", "Error: (E) creating TITEL.TPS.  Press OK to end this application.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, "File Creation Error!"},
        {5, "TITEL.TPS", "", "File Creation Error",
         "Error: (E) opening created file:TITEL.TPS.  Press OK to end this application.", StockIcon::Exclamation,
         ButtonOk, ButtonOk, "File Creation Error!"},
        {14, "", "", "Record Insert Error", "An error was experienced during the update of record.  Error: E.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
        {16, "", "", "Record Update Error",
         "An error was experienced changing this record.  Do you want to try to save again?", StockIcon::Exclamation,
         ButtonYes + ButtonNo + ButtonCancel, ButtonCancel, ""},
        {17, "Adressen", "", "Delete Operation Error",
         "An error (E) was experienced when attempting to delete a record from the file Adressen.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
        {18, "", "", "Record Update Error",
         "An error was experienced deleting this record.  Do you want to try to save again?", StockIcon::Exclamation,
         ButtonYes + ButtonNo + ButtonCancel, ButtonCancel, ""},
        {24, "ADR:KEYFREMDID", "", "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key:ADR:KEYFREMDID", StockIcon::Exclamation, ButtonOk,
         ButtonOk, ""},
        {25, "", "", "Auto Increment Error", "Attempts to automatically number this record have failed.  Error: E.",
         StockIcon::Exclamation, ButtonRetry + ButtonCancel, ButtonCancel, ""},
        {26, "info.txt", "", "File Load Error", "info.txt File Load Error.  Error: E.", StockIcon::Exclamation,
         ButtonOk, ButtonOk, ""},
        {27, "info.txt", "", "Cancel Request", "Are you certain you want to stop loading info.txt?",
         StockIcon::Question, ButtonOk + ButtonCancel, ButtonCancel, ""},
        {28, "info.txt", "", "File Load Error",
         "info.txt File Load Error.  The file you've requested contains no text.", StockIcon::Exclamation, ButtonOk,
         ButtonOk, ""},
        {30, "LAND.TPS", "", "File Access Error", "File (LAND.TPS) could not be opened.  Error: E.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
        {32, "", "", "Confirm Delete",
         "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.",
         StockIcon::Question, ButtonOk + ButtonCancel, ButtonCancel, ""},
        // The operation word goes in lower case into the first sentence only.
        {34, "Delete", "Adressen", "Transaction Framing Error",
         "Error: (E) attempting to frame the delete transaction on Adressen.  Delete transaction cancelled.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
        {35, "Anrede", "", "Record Retrieval Error",
         "Error: (E) attempting to access a record from the Anrede file.  Returning to previous window.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
        {36, "", "", "View Open Error",
         "Error: (E) attempting to open the current VIEW. Filter and Range Limits ignored.", StockIcon::Exclamation,
         ButtonOk, ButtonOk, ""},
        {38, "", "", "Record Was Not Updated",
         "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
         "Ctrl+' to recall your changes.",
         StockIcon::Exclamation, ButtonOk, ButtonOk, ""},
    };
    // Case 1 passes "ADRESSEN.TPS  " but its text has no trailing blanks, so inserts are trimmed
    // before use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Every case uses the same error, text "E" with code 46, so each "(E)" and "Error: E." in
        // the expected texts is this placeholder.
        const auto m = composeStockMessage(c.number, c.t1, c.t2, ErrorInEffect{"E", 46});
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->caption, c.caption);
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->icon, c.icon);
        EXPECT_EQ(m->buttons, c.buttons);
        EXPECT_EQ(m->defaultButton, c.defaultButton);
        EXPECT_EQ(m->haltText, c.halt);
        // Only message 2 halts conditionally, on a No; messages 1 and 3 to 5 carry a halt text for
        // an OK answer.
        EXPECT_EQ(m->haltOnlyOnNo, c.number == 2);
    }
}

TEST(StockMessageText, MessageFifteenDependsOnTheErrorInEffect)
{
    // Message 15's text depends on the code: 0 and 89 give the fixed changed-by-another-station
    // sentence. 43 embeds the error text and the trimmed insert "Adressen".
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "This record was changed by another station."},
        {89, "This record was changed by another station."},
        {43, "An error (Record Is Already Held (43)) was experienced when attempting to update a record from the "
             "file.  Probable Cause: Adressen."},
    };
    for (const Case& c : cases) {
        const auto m = composeStockMessage(15, "Adressen  ", "", ErrorInEffect{"Record Is Already Held (43)", c.code});
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->caption, "Update Operation Error");
        EXPECT_EQ(m->text, c.text) << c.code;
    }
}

TEST(StockMessageText, UnusedNumbersAreNotMessages)
{
    // Gaps in the numbering give no message at all, not an empty one.
    for (int number : {0, 6, 13, 19, 23, 29, 31, 33, 37, 39})
        EXPECT_FALSE(composeStockMessage(number, "", "", {}).has_value()) << number;
}

TEST(StockMessageText, LowerCaseOfTheOperationWordCoversUmlauts)
{
    // ÄNDERN becomes ändern, so lower-casing works on characters beyond ASCII. The second sentence
    // keeps the word as given.
    const auto m = composeStockMessage(34, "ÄNDERN", "Anrede", ErrorInEffect{"E", 1});
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, "Error: (E) attempting to frame the ändern transaction on Anrede.  ÄNDERN transaction cancelled.");
}

using ErrorPlaceholder = KeptErrorReset;

// KeepLastError snapshots the error current at its call, and later errors leave that snapshot
// alone. The first take consumes it and clears code and text; the second falls back to the current
// error, here code 2.
TEST_F(ErrorPlaceholder, KeptErrorIsShownOnceThenTheCurrentOne)
{
    st::setError(st::RecordIsAlreadyHeld);
    KeepLastError();
    st::setError(st::FileNotFound); // the rollback or anything later must not matter

    const ErrorInEffect first = takeErrorInEffect();
    EXPECT_EQ(first.text, "Record Is Already Held (43)");
    EXPECT_EQ(first.code, 43);
    EXPECT_EQ(keptError().KeptErrorCode, 0);
    EXPECT_TRUE(keptError().KeptErrorText.empty());

    const ErrorInEffect second = takeErrorInEffect();
    EXPECT_EQ(second.text, "File Not Found (2)");
    EXPECT_EQ(second.code, 2);
}

TEST_F(ErrorPlaceholder, KeptFileSystemErrorShowsTheDriverTextAndCode)
{
    // The driver's code string "13 " is kept as 13 despite the blank, and its text keeps the
    // trailing blanks. takeErrorInEffect trims them when it builds "text (code)". The code it
    // returns is 90, whatever the driver's code.
    st::setError(st::FileSystemError, "13 ", "disk I/O error   ");
    KeepLastError();
    EXPECT_EQ(keptError().KeptFileErrorCode, 13);
    EXPECT_EQ(keptError().KeptFileErrorText, "disk I/O error   ");
    // Clearing the current error here shows that the result comes from the kept copy alone.
    st::clearError();

    const ErrorInEffect e = takeErrorInEffect();
    EXPECT_EQ(e.text, "disk I/O error (13)");
    EXPECT_EQ(e.code, 90);
}

TEST_F(ErrorPlaceholder, CurrentFileSystemErrorShowsTheDriverTextAndTheFile)
{
    {
        const std::string name = "ANREDE.TPS  ";
        // The error is set while the scope names the file. After the scope ends, the current error
        // still carries the trimmed name, which takes the place of the driver's code in the
        // parentheses.
        st::ErrorFileScope file(name);
        st::setError(st::FileSystemError, "14", "unable to open database file  ");
    }
    const ErrorInEffect e = takeErrorInEffect();
    EXPECT_EQ(e.text, "unable to open database file (ANREDE.TPS)");
    EXPECT_EQ(e.code, 90);
}

TEST_F(ErrorPlaceholder, FileSystemErrorOfARealOpenNamesThatFile)
{
    testsupport::TempDir dir;
    {
        // A file holding only text under the table's name, so that open gets a real driver failure
        // and returns FileSystemError.
        std::ofstream out("ANREDE.TPS");
        for (int i = 0; i < 64; ++i)
            out << "no table, only text\n";
    }
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    st::TableFile& file = st::tableFor<Anrede>();
    ASSERT_EQ(file.open(), st::FileSystemError);
    // The clipped driver text is what the placeholder is compared with, and it must not be empty,
    // or the comparisons below would prove little.
    const std::string driverText(runtime::text::clip(st::FILEERROR()));
    ASSERT_FALSE(driverText.empty());

    // The file named, not the driver's code; a kept 90 shows the driver's code.
    EXPECT_EQ(takeErrorInEffect().text, driverText + " (ANREDE.TPS)");
    // Once kept, the placeholder shows the driver's numeric code instead of the file name. The
    // code must be nonzero so that the two forms differ.
    KeepLastError();
    const std::int32_t driverCode = keptError().KeptFileErrorCode;
    EXPECT_NE(driverCode, 0);
    EXPECT_EQ(takeErrorInEffect().text, driverText + " (" + std::to_string(driverCode) + ")");
}

TEST_F(ErrorPlaceholder, DriverCodeThatIsNoNumberIsKeptAsZero)
{
    // A driver code that does not parse as a number is kept as 0 and is not refused.
    st::setError(st::FileSystemError, "SQLITE_BUSY", "database is locked");
    KeepLastError();
    EXPECT_EQ(keptError().KeptFileErrorCode, 0);
}

TEST_F(ErrorPlaceholder, NoErrorGivesAnEmptyTextWithCodeZero)
{
    // With neither a kept nor a current error, the placeholder is an empty text followed by "
    // (0)".
    const ErrorInEffect e = takeErrorInEffect();
    EXPECT_EQ(e.text, " (0)");
    EXPECT_EQ(e.code, 0);
}

TEST_F(ErrorPlaceholder, LongErrorTextIsCutToOneHundredFiftyCharacters)
{
    // The combined "text (code)" is cut to 150 characters. Here the text alone is 200, so 140 x
    // and 10 y remain and the suffix is lost. In the second case, 145 x plus ä plus " (43)" make
    // 151 characters, so only the closing parenthesis is dropped.
    keptError().KeptErrorCode = 43;
    keptError().KeptErrorText = std::string(140, 'x') + std::string(60, 'y');
    const ErrorInEffect e = takeErrorInEffect();
    EXPECT_EQ(e.text, std::string(140, 'x') + std::string(10, 'y'));

    // Counted in characters, not bytes.
    keptError().KeptErrorCode = 43;
    keptError().KeptErrorText = std::string(145, 'x') + "ä";
    EXPECT_EQ(takeErrorInEffect().text, std::string(145, 'x') + "ä (43");
}

} // namespace

namespace {

struct ShowingStockMessages : KeptErrorReset {
    // Boxes are recorded and answered by script or with their default button, and a halt throws
    // ProgramHalted instead of ending the process.
    coretest::ScriptedProgram program;
};

TEST_F(ShowingStockMessages, KeptErrorShownOnceThenTheCurrentError)
{
    st::setError(st::RecordIsAlreadyHeld);
    KeepLastError();
    st::setError(st::FileNotFound);

    // Two identical calls show different errors: the first uses the kept error and consumes it,
    // the second uses the current FileNotFound.
    EXPECT_EQ(ShowStockMessage1(17, "Adressen"), ButtonOk);
    EXPECT_EQ(ShowStockMessage1(17, "Adressen"), ButtonOk);
    EXPECT_EQ(program.boxes(),
              (std::vector<std::string>{"Delete Operation Error: An error (Record Is Already Held (43)) was experienced "
                                        "when attempting to delete a record from the file Adressen.",
                                        "Delete Operation Error: An error (File Not Found (2)) was experienced when "
                                        "attempting to delete a record from the file Adressen."}));
    EXPECT_EQ(program.shown()[0].icon, runtime::ui::MessageIcon::Exclamation);
    EXPECT_FALSE(program.halted);
}

TEST_F(ShowingStockMessages, KeptChangeByAnotherStationReadsAsSuch)
{
    st::setError(st::RecordChangedByAnotherStation);
    KeepLastError();
    st::setError(st::FileNotFound);
    // A kept change-by-another-station error selects message 15's fixed sentence instead of the
    // error text.
    ShowStockMessage1(15, "Adressen");
    EXPECT_EQ(program.boxes(), (std::vector<std::string>{"Update Operation Error: This record was changed by another station."}));
}

TEST_F(ShowingStockMessages, EveryCallClearsTheKeptErrorEvenWithoutPlaceholder)
{
    // Messages 16 and 32 have no error placeholder, and 6 is no message at all, yet each call
    // clears the kept error.
    for (int number : {16, 32, 6}) {
        st::setError(st::RecordIsAlreadyHeld);
        KeepLastError();
        ShowStockMessage0(number);
        EXPECT_EQ(keptError().KeptErrorCode, 0) << number;
    }
    // Number 6 is no message: nothing is shown and nothing pressed.
    EXPECT_EQ(program.shown().size(), 2u);
    // An unused number shows nothing and returns 0, which is no button.
    EXPECT_EQ(ShowStockMessage0(6), 0);
}

TEST_F(ShowingStockMessages, FatalMessagesEndTheProgram)
{
    struct Case {
        int number;
        int answer;
        // halts: whether this answer leads to a Halt box and ProgramHalted. Message 2 halts only
        // on No, and 30 never halts.
        bool halts;
        const char* haltText;
    } cases[] = {
        {1, ButtonOk, true, "Invalid File!"},
        {2, ButtonNo, true, "Invalid Key!"},
        {2, ButtonYes, false, ""},
        {3, ButtonOk, true, "Error Rebuilding Key!"},
        {4, ButtonOk, true, "File Creation Error!"},
        {5, ButtonOk, true, "File Creation Error!"},
        {30, ButtonOk, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Each case gets its own ScriptedProgram, which installs its halt handler, so boxes and
        // halt state are counted per case.
        coretest::ScriptedProgram script;
        script.answer({c.answer});
        int returned = -1;
        bool halted = false;
        try {
            returned = ShowStockMessage1(c.number, "ADRESSEN.TPS");
        } catch (const runtime::ui::ProgramHalted&) {
            halted = true;
        }
        EXPECT_EQ(halted, c.halts);
        EXPECT_EQ(script.halted, c.halts);
        if (c.halts) {
            // A halt shows two boxes, the message and then one captioned Halt with the message's
            // halt text, and it ends with exit code 0.
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].caption, "Halt");
            EXPECT_EQ(script.shown()[1].text, c.haltText);
            EXPECT_EQ(script.exitCode, 0);
        } else {
            EXPECT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(returned, c.answer);
        }
    }
}

TEST_F(ShowingStockMessages, KeepLastErrorRollsTheTransactionBack)
{
    testsupport::TempDir dir;
    runtime::ThreadData station;
    runtime::ScopedThreadData use(station);
    st::TableFile& file = st::tableFor<Anrede>();
    // The second add of the same key fails inside the transaction framed by LOGOUT. KeepLastError
    // must keep that error, code 40, and roll the transaction back, so the first add is undone as
    // well.
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(st::LOGOUT(2, {&file}), 0);
    file.record<Anrede>().ANREDE = "Herr";
    ASSERT_EQ(file.add(), 0);
    ASSERT_EQ(file.add(), st::CreatesDuplicateKey);

    KeepLastError();
    EXPECT_FALSE(st::transactionActive());
    EXPECT_EQ(keptError().KeptErrorCode, 40);
    EXPECT_EQ(keptError().KeptErrorText, "Creates Duplicate Key");
    file.set();
    // After rolling back, reading from the start finds no record: the "Herr" record added in the
    // transaction is gone.
    EXPECT_EQ(file.next(), st::RecordNotAvailable);
    file.close();
}

} // namespace
