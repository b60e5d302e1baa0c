// The export of marked addresses: the exact bytes of each format, the rows
// and the count of a run with a deleted mark, the file names (defaults,
// extensions, the dialog, kept per process), the failures that must never
// look like success, the slices of a long run and the table lock.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include "core/forms/procedure.h"
#include "core/mainframe.h"
#include "core/openchecked.h"
#include "output/adressexport.h"
#include "output_fixture.h"
#include "runtime/storage/errors.h"

namespace {
using namespace outputtest;
namespace ec = output::ExportControl;

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testsupport::fileNamesIn;

// So many addresses that an export is still running after several of its
// slices of time (shortened to SliceTime here), on any machine.
constexpr int ManyAddresses = 30000;
constexpr std::chrono::milliseconds SliceTime{4};

class ExportTest : public OutputTest {
protected:
    ExportTest()
    {
        output::exportFileNames() = {}; // as in a freshly started program
        output::ExportSliceTime() = SliceTime;
        keepEnvironment("HOME");
        keepEnvironment("XDG_CONFIG_HOME");
        std::filesystem::create_directories(documents());
        std::filesystem::create_directories(dir.path() / "config");
        setenv("HOME", (dir.path() / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    }
    ~ExportTest() override
    {
        output::ExportSliceTime() = programSliceTime_;
        for (const auto& [name, value] : savedEnvironment_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::filesystem::path documents() const { return dir.path() / "home" / "Documents"; }

    // Opens the export window on a thread with `marks`, holding the address
    // table's whole-file lock around it as the address windows do; `first`
    // runs on that thread before.
    ui::Window& open(std::vector<std::int32_t> marks, std::function<void()> first = {})
    {
        startWithMarks(std::move(marks), [this, first] {
            if (first)
                first();
            core::TableUse use({core::TableId::Adressen});
            lockResult = core::tables().file(core::TableId::Adressen).lock(1);
            output::AdressExport();
            core::tables().file(core::TableId::Adressen).unlock();
        });
        ui::Window& window = waitFor("P1$WINDOW");
        driver.settle();
        return window;
    }

    std::string entry(ui::Window& window, int control)
    {
        auto* edit = qobject_cast<QLineEdit*>(window.control(control)->widget());
        return edit ? edit->text().toStdString() : "<no entry>";
    }
    int bar(ui::Window& window)
    {
        auto* progress = qobject_cast<QProgressBar*>(window.control(ec::Progress)->widget());
        return progress ? progress->value() : -1;
    }

    // Chooses the format and, through the file dialog, the file.
    void choose(ui::Window& window, std::uint8_t format, const std::string& fileName)
    {
        clickRadio(window, ec::DBase3 + format - 1);
        program.responder.script(1, fileName);
        driver.press(window, ec::Choose);
        driver.settle();
    }

    // Presses "Exportieren" and lets the run go to its end: the message shown.
    std::string exportNow(ui::Window& window)
    {
        const std::size_t before = program.boxes().size();
        driver.press(window, ec::Export);
        driver.settle();
        for (int slice = 0; slice < 1000 && program.boxes().size() == before; ++slice) {
            window.fireTimer();
            driver.settle();
        }
        return program.boxes().size() > before ? program.boxes().back() : "<no message>";
    }

    void deleteAddress(std::int32_t number)
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.open(core::SharedOpenMode), 0);
        file.record<core::Adressen>().ADRESSNR = number;
        ASSERT_EQ(file.get(file.record<core::Adressen>().KEYADRESSNR), 0);
        ASSERT_EQ(file.del(), 0);
        file.close();
    }

    void closeWindow(ui::Window& window)
    {
        driver.press(window, ec::Close);
        waitForEnd();
    }

    // Exports into a file of each format in the documents folder, each run
    // ending with `message`; the files' names by format (1 to 3).
    std::vector<std::string> exportEveryFormat(ui::Window& window, const std::string& message)
    {
        const std::vector<std::string> names = {"", (documents() / "drei.dbf").string(),
                                                (documents() / "vier.dbf").string(),
                                                (documents() / "komma.csv").string()};
        for (std::uint8_t format = 1; format <= 3; ++format) {
            choose(window, format, names[format]);
            EXPECT_EQ(exportNow(window), message) << int(format);
        }
        return names;
    }

    // The folder the tests export into, holding nothing else at first.
    std::filesystem::path targetFolder() const
    {
        std::filesystem::create_directories(dir.path() / "ziel");
        return dir.path() / "ziel";
    }
    // A complete file of an earlier export in the target folder: its name.
    std::string earlierExport(const std::string& name, const std::string& contents) const
    {
        const std::string file = (targetFolder() / name).string();
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }

    // ManyAddresses addresses, all marked.
    std::vector<std::int32_t> addMany()
    {
        addAddresses(ManyAddresses, [](core::Adressen& adr, int i) {
            adr.NAME = "Name" + std::to_string(i);
            adr.ORT = "Düsseldorf";
        });
        std::vector<std::int32_t> marks;
        for (int i = 1; i <= ManyAddresses; ++i)
            marks.push_back(i);
        return marks;
    }

    // A click on "Exportieren" with the mouse: the first slice runs.
    void clickExport(ui::Window& window)
    {
        QTest::mouseClick(window.control(ec::Export)->widget(), Qt::LeftButton);
        driver.settle();
    }

    // Lets a running export go on until a message comes; returns it.
    std::string runToEnd(ui::Window& window, std::size_t boxesBefore)
    {
        for (int slice = 0; slice < 10000 && program.boxes().size() == boxesBefore; ++slice) {
            window.fireTimer();
            driver.settle();
        }
        return program.boxes().size() > boxesBefore ? program.boxes().back() : "<no message>";
    }

    static bool anotherStationCanLock()
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        st::TableFile& file = st::tableFor<core::Adressen>();
        if (file.open(core::SharedOpenMode) != st::NoError)
            return false;
        const bool locked = file.lock(0) == st::NoError;
        file.close();
        return locked;
    }

    // A stand-in for an address window started from the frame: its button 1
    // calls the export as the address windows do, under the table's lock.
    void callingList(const std::vector<std::int32_t>& marks)
    {
        core::ThreadMarkQueue().addAll(marks);
        ui::WindowDecl decl;
        decl.label = "LISTE";
        decl.kind = ui::WindowKind::MdiChild;
        decl.title = "Adressen";
        decl.at = {ui::Default, ui::Default, 160, 80};
        ui::ControlDecl button;
        button.number = 1;
        button.kind = ui::ControlKind::Button;
        button.text = "Export";
        button.at = {10, 10, 50, 14};
        decl.controls = {button};
        core::WindowProcedure procedure(decl, {"", {core::TableId::Adressen}, 0});
        procedure.OpenProcedureWindow();
        while (procedure.accept())
            if (procedure.window().accepted() == 1) {
                st::TableFile& file = core::tables().file(core::TableId::Adressen);
                lockResult = file.lock(1);
                output::AdressExport();
                file.unlock();
            }
    }

    int lockResult = -1;

private:
    void keepEnvironment(const std::string& name)
    {
        const char* value = std::getenv(name.c_str());
        savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
    const std::chrono::steady_clock::duration programSliceTime_ = output::ExportSliceTime();
};

// ---------------------------------------------------------------------------
// The bytes of each format

struct Column {
    const char* name;
    int width;
    const char* address; // the address's value (UTF-8)
    const char* bytes;   // as the file holds it (Windows-1252); nullptr: as the address
};

// Address 42 in the 32 text columns of the export, in file order.
const Column textColumns[] = {
    {"INTERNID", 20, "INT-7", nullptr},
    {"KATEGORIE", 20, "Kunde", nullptr},
    {"ANREDE", 10, "Herr", nullptr},
    {"TITEL", 20, "Dr.", nullptr},
    {"VORNAME", 30, "Jürgen", "J\xFCrgen"},
    {"NAME", 30, "Müller-Lüdenscheidt", "M\xFCller-L\xFC" "denscheidt"},
    {"ANNAME", 61, "", nullptr},
    {"FIRMA", 40, "Müller & Söhne \"Nord\" GmbH", "M\xFCller & S\xF6hne \"Nord\" GmbH"},
    {"FIRMA2", 40, "Łódź Filiale", "?\xF3" "d? Filiale"}, // outside the code page: '?'
    {"FIRMA3", 40, "", nullptr},
    {"FIRMA4", 40, "  eingerückt", "  einger\xFC" "ckt"},
    {"ANFIRMA", 81, "", nullptr},
    {"BUDDY", 20, "Jü", "J\xFC"},
    {"BRANREDE", 50, "Sehr geehrter Herr Dr. Müller,", "Sehr geehrter Herr Dr. M\xFCller,"},
    {"SUCH1", 20, "MÜLLER", "M\xDCLLER"},
    {"SUCH2", 20, "", nullptr},
    {"SUCH3", 20, "Straße", "Stra\xDF" "e"},
    {"LAND", 5, "D", nullptr},
    {"BUNDESLAND", 30, "Nordrhein-Westfalen", nullptr},
    {"STRASSE", 30, "Königsallee 12", "K\xF6nigsallee 12"},
    {"STRASSE2", 30, "", nullptr},
    {"PLZ", 5, "40212", nullptr},
    {"POSTFACH", 10, "10 20 30", nullptr},
    {"ORT", 30, "Düsseldorf", "D\xFCsseldorf"},
    {"TEL", 20, "0211 123456", nullptr},
    {"FAX", 20, "0211 123457", nullptr},
    {"EMAIL", 40, "j.mueller@example.de", nullptr},
    {"PAGER", 20, "0170 1", nullptr},
    {"WWW", 100, "https://www.example.de", nullptr},
    {"BANK", 30, "Stadtsparkasse Düsseldorf", "Stadtsparkasse D\xFCsseldorf"},
    {"BLZ", 20, "30050110", nullptr},
    {"KTONR", 20, "1234567890", nullptr},
};

std::string fileBytes(const Column& c) { return c.bytes ? c.bytes : c.address; }

void fillAddress42(core::Adressen& adr)
{
    adr.ADRESSNR = 42;
    // The address's fields by the export's column names.
    st::StringField* fields[] = {
        &adr.INTERNID, &adr.KATEGORIE, &adr.ANREDE, &adr.TITEL, &adr.VORNAME, &adr.NAME, nullptr,
        &adr.FIRMA, &adr.FIRMA2, &adr.FIRMA3, &adr.FIRMA4, nullptr, &adr.BUDDY, &adr.BRIEFANREDE,
        &adr.SUCHBEGRIFF1, &adr.SUCHBEGRIFF2, &adr.SUCHBEGRIFF3, &adr.LANDESID, &adr.BUNDESLAND, &adr.STRASSE,
        &adr.STRASSE2, &adr.PLZ, &adr.POSTFACH, &adr.ORT, &adr.TEL, &adr.FAX, &adr.EMAIL, &adr.PAGER,
        &adr.WWW, &adr.BANKVERBINDUNG1, &adr.BLZ1, &adr.KTONR1,
    };
    static_assert(std::size(fields) == std::size(textColumns));
    for (std::size_t i = 0; i < std::size(fields); ++i)
        if (fields[i])
            *fields[i] = textColumns[i].address;
    adr.NOTIZEN = "Notizen werden nicht exportiert";
    adr.ERFASSTAM = 80000;
}

std::string le16(int value) { return {char(value & 0xFF), char((value >> 8) & 0xFF)}; }
std::string le32(int value) { return le16(value & 0xFFFF) + le16((value >> 16) & 0xFFFF); }

std::string descriptor(const std::string& name, char type, int width, int decimals)
{
    std::string d = name;
    d.resize(11, '\0');
    d += type;
    d += std::string(4, '\0');
    d += char(width);
    d += char(decimals);
    d += std::string(14, '\0');
    return d;
}

// The whole dBase file with one record: the number column as `type` of `width`.
std::string expectedDBase(char numberType, int numberWidth, const std::string& date)
{
    int recordLength = 1 + numberWidth;
    for (const Column& c : textColumns)
        recordLength += c.width;
    std::string header;
    header += '\x03';
    header += date;
    header += le32(1);
    header += le16(32 + 33 * 32 + 1);
    header += le16(recordLength);
    header += std::string(17, '\0');
    header += '\x57'; // Windows-1252
    header += std::string(2, '\0');
    header += descriptor("ADRESSNR", numberType, numberWidth, 6);
    for (const Column& c : textColumns)
        header += descriptor(c.name, 'C', c.width, 0);
    header += '\x0D';

    std::string number = "42.000000";
    std::string record = " " + std::string(std::size_t(numberWidth) - number.size(), ' ') + number;
    for (const Column& c : textColumns) {
        std::string bytes = fileBytes(c);
        bytes.resize(std::size_t(c.width), ' ');
        record += bytes;
    }
    return header + record + '\x1A';
}

std::string dateBytes(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    return {char(local.tm_year), char(local.tm_mon + 1), char(local.tm_mday)};
}

TEST_F(ExportTest, OneAddressInEachFormatByteForByte)
{
    addAddresses(1, [](core::Adressen& adr, int) { fillAddress42(adr); });
    const std::string before = dateBytes(std::time(nullptr));
    // The export records of the thread held other values before: the
    // columns no address fills are blank all the same.
    ui::Window& window = open({42}, [] {
        for (st::Record* used : std::initializer_list<st::Record*>{
                 &core::exportBuffer<core::ADREXP>(), &core::exportBuffer<core::ADREXP4>(),
                 &core::exportBuffer<core::ADREXPC>()})
            for (st::FieldBase* field : used->fields())
                field->setValue(std::string("7 alt"));
    });
    EXPECT_EQ(lockResult, 0);
    const std::vector<std::string> names = exportEveryFormat(window, "Export: 1 Datensätze exportiert");
    closeWindow(window);
    const std::string after = dateBytes(std::time(nullptr));

    const std::string dBase3 = readFile(names[1]);
    const std::string dBase4 = readFile(names[2]);
    ASSERT_GE(dBase3.size(), 4u);
    ASSERT_GE(dBase4.size(), 4u);
    // The date of the last update is today's (either side of midnight).
    const std::string date = dBase3.substr(1, 3);
    EXPECT_TRUE(date == before || date == after);
    EXPECT_EQ(dBase3, expectedDBase('N', 19, date)); // dBase III knows only N for numbers
    EXPECT_EQ(dBase4, expectedDBase('F', 20, date)); // dBase IV's floating type

    std::string line = "42";
    for (const Column& c : textColumns)
        line += ",\"" + std::regex_replace(fileBytes(c), std::regex("\""), "\"\"") + "\"";
    EXPECT_EQ(readFile(names[3]), line + "\r\n");
    EXPECT_EQ(readFile(names[3]).substr(0, 11), "42,\"INT-7\",");
}

// Letters pasted as base letter and combining mark are written as the
// letters they show: the same bytes as typed ones, in every format.
TEST_F(ExportTest, DecomposedUmlautsAreWrittenAsTheLettersTheyShow)
{
    struct Texts {
        const char* name;
        const char* ort;
        const char* strasse;
    };
    const Texts typed{"Müller", "Köln", "Große Bühl 1"};
    const Texts pasted{"Mu\u0308ller", "Ko\u0308ln", "Große Bu\u0308hl 1"};
    addAddresses(2, [&](core::Adressen& adr, int i) {
        const Texts& texts = i == 1 ? typed : pasted;
        adr.NAME = texts.name;
        adr.ORT = texts.ort;
        adr.STRASSE = texts.strasse;
    });
    ui::Window& window = open({1, 2});
    const std::vector<std::string> names = exportEveryFormat(window, "Export: 2 Datensätze exportiert");
    closeWindow(window);
    const auto count = [](const std::string& bytes, const std::string& part) {
        int found = 0;
        for (auto at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1))
            ++found;
        return found;
    };
    for (std::uint8_t format = 1; format <= 3; ++format) {
        const std::string bytes = readFile(names[format]);
        for (const char* letters : {"M\xFCller", "K\xF6ln", "Gro\xDF" "e B\xFChl 1"})
            EXPECT_EQ(count(bytes, letters), 2) << int(format) << " " << letters;
        EXPECT_EQ(bytes.find('?'), std::string::npos) << int(format);
    }
}

// ---------------------------------------------------------------------------
// Rows and the count

TEST_F(ExportTest, ADeletedMarkWritesNoRowAndIsNotCounted)
{
    addAddresses(7, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    deleteAddress(3);
    ui::Window& window = open({1, 3, 7});
    const std::string files[] = {"", (documents() / "a.dbf").string(), (documents() / "b.dbf").string(),
                                 (documents() / "c.csv").string()};
    for (std::uint8_t format = 1; format <= 3; ++format) {
        choose(window, format, files[format]);
        EXPECT_EQ(exportNow(window), "Export: 2 Datensätze exportiert") << int(format);
        EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::None);
        EXPECT_EQ(bar(window), 3) << "every mark was looked at";
    }
    closeWindow(window);
    for (const std::string& file : {files[1], files[2]}) {
        const std::string bytes = readFile(file);
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes.substr(4, 4), le32(2)) << file;
        EXPECT_NE(bytes.find("Name1 "), std::string::npos) << file;
        EXPECT_EQ(bytes.find("Name3"), std::string::npos) << file;
        EXPECT_NE(bytes.find("Name7 "), std::string::npos) << file;
    }
    const std::string csv = readFile(files[3]);
    EXPECT_EQ(csv.substr(0, 13), "1,\"\",\"\",\"\",\"\"");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_EQ(csv.find("Name3"), std::string::npos);
    EXPECT_NE(csv.find("\r\n7,"), std::string::npos);
    EXPECT_EQ(response, core::RequestCancelled);
    // The marks are read, never changed.
}

TEST(ExportFileNames, ANameGetsItsFormatsExtensionNeverThatOfTheTables)
{
    struct Case {
        const char* name;
        std::uint8_t format;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/u/liste", output::ExportDBase3, "/home/u/liste.DBF"},
        {"/home/u/liste", output::ExportDBase4, "/home/u/liste.DBF"},
        {"/home/u/liste", output::ExportCsv, "/home/u/liste.CSV"},
        {"/home/u/liste.csv", output::ExportCsv, "/home/u/liste.csv"},
        {"/home/u/liste.txt", output::ExportCsv, "/home/u/liste.txt"}, // the user's own choice stays
        {"/dev/null", output::ExportCsv, "/dev/null"},                 // so does a file that is there
        {"/home/u/ADRESSEN.TPS", output::ExportDBase3, "/home/u/ADRESSEN.DBF"},
        {"/home/u/kunden.tps", output::ExportCsv, "/home/u/kunden.CSV"},
        {"/home/u.v/liste", output::ExportCsv, "/home/u.v/liste.CSV"}, // a dot in a folder is no extension
        {"/home/u/.liste", output::ExportCsv, "/home/u/.liste.CSV"},   // nor is a hidden file's dot
        {"liste  ", output::ExportCsv, "liste.CSV"},
        {"", output::ExportCsv, ""},
        {"   ", output::ExportDBase3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output::WithExportExtension(c.name, c.format), c.expected) << c.name;
}

TEST_F(ExportTest, DefaultsLieInTheDocumentsFolderOrElseInTheHomeFolder)
{
    EXPECT_EQ(output::DefaultExportFileName(output::ExportDBase3), (documents() / "ADREXP.DBF").string());
    EXPECT_EQ(output::DefaultExportFileName(output::ExportDBase4), (documents() / "ADREXP.DBF").string());
    EXPECT_EQ(output::DefaultExportFileName(output::ExportCsv), (documents() / "ADREXP.CSV").string());
    std::filesystem::remove(documents());
    EXPECT_EQ(output::DefaultExportFileName(output::ExportCsv), (dir.path() / "home" / "ADREXP.CSV").string());
}

TEST_F(ExportTest, AFormatClickFillsOnlyItsOwnNameAndAnotherWindowSeesTheNames)
{
    addAddresses(2, [](core::Adressen&, int) {});
    ui::Window& window = open({1});
    for (int entryControl : {ec::DBase3Name, ec::DBase4Name, ec::CsvName})
        EXPECT_EQ(entry(window, entryControl), "") << "a fresh program has no names";

    clickRadio(window, ec::DBase4);
    EXPECT_EQ(entry(window, ec::DBase3Name), "");
    EXPECT_EQ(entry(window, ec::DBase4Name), (documents() / "ADREXP.DBF").string());
    EXPECT_EQ(entry(window, ec::CsvName), "");
    clickRadio(window, ec::Csv);
    EXPECT_EQ(entry(window, ec::DBase3Name), "");
    EXPECT_EQ(entry(window, ec::CsvName), (documents() / "ADREXP.CSV").string());
    // A click replaces a name chosen before.
    choose(window, output::ExportCsv, (dir.path() / "mein.csv").string());
    EXPECT_EQ(entry(window, ec::CsvName), (dir.path() / "mein.csv").string());
    clickRadio(window, ec::DBase4);
    clickRadio(window, ec::Csv);
    EXPECT_EQ(entry(window, ec::CsvName), (documents() / "ADREXP.CSV").string());
    closeWindow(window);

    // The names live once per program: the next window, on another thread, shows them.
    ui::Window& second = open({2});
    EXPECT_EQ(entry(second, ec::DBase3Name), "");
    EXPECT_EQ(entry(second, ec::DBase4Name), (documents() / "ADREXP.DBF").string());
    EXPECT_EQ(entry(second, ec::CsvName), (documents() / "ADREXP.CSV").string());
    closeWindow(second);
}

TEST_F(ExportTest, TheFileDialogNamesTheFormatAndACancelLeavesTheNameBlank)
{
    addAddresses(1, [](core::Adressen&, int) {});
    const auto workingFolder = std::filesystem::current_path();
    ui::Window& window = open({1});

    choose(window, output::ExportCsv, (dir.path() / "adressen").string());
    const ui::DialogRequest& asked = program.shown().back();
    EXPECT_EQ(asked.kind, ui::DialogRequest::Kind::SaveFile);
    EXPECT_EQ(asked.caption, "Exportdatei erzeugen");
    EXPECT_EQ(asked.filter, "CSV|*.CSV;*.csv");
    EXPECT_EQ(asked.fileName, (documents() / "ADREXP.CSV").string()); // proposed after the click
    EXPECT_EQ(entry(window, ec::CsvName), (dir.path() / "adressen.CSV").string()) << "the extension is added";

    program.responder.script(0); // cancelled
    driver.press(window, ec::Choose);
    driver.settle();
    EXPECT_EQ(program.shown().back().fileName, (dir.path() / "adressen.CSV").string());
    EXPECT_EQ(entry(window, ec::CsvName), "");
    EXPECT_EQ(std::filesystem::current_path(), workingFolder);

    choose(window, output::ExportDBase4, (dir.path() / "x.dbf").string());
    EXPECT_EQ(program.shown().back().filter, "dBase IV|*.DBF;*.dbf");
    choose(window, output::ExportDBase3, (dir.path() / "x.dbf").string());
    EXPECT_EQ(program.shown().back().filter, "dBase III|*.DBF;*.dbf");
    closeWindow(window);
}

// "..." on a name whose folder has gone since it was chosen: the real file
// dialog offers that very name and, confirmed unchanged, keeps it (never a
// name relative to the working folder or the home folder); the export then
// says the folder is missing.
TEST_F(ExportTest, TheDotsOnANameInAMissingFolderKeepItWhenConfirmed)
{
    addAddresses(1, [](core::Adressen&, int) {});
    // A folder away from the working folder, which the dialog falls back to.
    char elsewhere[] = "/tmp/korv-export-XXXXXX";
    ASSERT_NE(::mkdtemp(elsewhere), nullptr);
    const std::filesystem::path folder(elsewhere);
    struct Removed {
        std::filesystem::path folder;
        ~Removed() { std::filesystem::remove_all(folder); }
    } removed{folder};
    const std::string file = (folder / "weg" / "ADREXP.CSV").string();
    ui::Window& window = open({1});
    choose(window, output::ExportCsv, file);
    ASSERT_EQ(entry(window, ec::CsvName), file);
    ui::setDialogHook({}); // the dialogs on screen
    QTest::mouseClick(window.control(ec::Choose)->widget(), Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (dialog = testsupport::visibleTopLevel<QFileDialog>()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    ASSERT_TRUE(driver.runUntil([&] { return entry(window, ec::CsvName) == file; })) << entry(window, ec::CsvName);
    driver.press(window, ec::Export);
    QMessageBox* box = nullptr;
    ASSERT_TRUE(driver.runUntil([&] { return (box = testsupport::visibleTopLevel<QMessageBox>()) != nullptr; }));
    EXPECT_EQ(box->text().toStdString(), "Die Exportdatei " + file + " konnte nicht angelegt werden.\nFehler: "
                                             + std::strerror(ENOENT) + " (2)");
    box->buttons().front()->click();
    EXPECT_FALSE(std::filesystem::exists(folder / "weg"));
    closeWindow(window);
}

// An existing file is replaced without a question, under its own name
// (no extension is added to a file that is there), and nothing else is
// left in its folder.
TEST_F(ExportTest, AnExistingFileIsReplaced)
{
    addAddresses(1, [](core::Adressen& adr, int) { adr.NAME = "Neu"; });
    const std::string file = earlierExport("alt", "alte Zeile 1\nalte Zeile 2\nalte Zeile 3\n");
    ui::Window& window = open({1});
    choose(window, output::ExportCsv, file);
    EXPECT_EQ(exportNow(window), "Export: 1 Datensätze exportiert");
    closeWindow(window);
    const std::string written = readFile(file);
    EXPECT_EQ(written.find("alte"), std::string::npos);
    EXPECT_NE(written.find("\"Neu\""), std::string::npos);
    EXPECT_EQ(fileNamesIn(targetFolder()), std::vector<std::string>{"alt"});
}

// An export killed half-way (the program ended with kill -9) left its
// temporary file beside the earlier one; the next export of that file
// removes it.
TEST_F(ExportTest, TheNextExportRemovesTheHalfFileOfAKilledOne)
{
    addAddresses(1, [](core::Adressen& adr, int) { adr.NAME = "Neu"; });
    const std::string file = earlierExport("ADREXP.CSV", "alte Zeile\r\n");
    const std::string left = earlierExport("ADREXP.CSV.tmp-2147483000-aB3dEf9x", "halber Export\r\n");
    std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ui::Window& window = open({1});
    choose(window, output::ExportCsv, file);
    EXPECT_EQ(exportNow(window), "Export: 1 Datensätze exportiert");
    closeWindow(window);
    EXPECT_NE(readFile(file).find("\"Neu\""), std::string::npos);
    EXPECT_EQ(fileNamesIn(targetFolder()), std::vector<std::string>{"ADREXP.CSV"});
}

// ---------------------------------------------------------------------------
// Failures: a message naming the file and the error, never success, no file,
// and an earlier file of that name as it was

TEST_F(ExportTest, AFileThatCannotBeCreatedSaysSoAndLeavesNoFile)
{
    addAddresses(2, [](core::Adressen&, int) {});
    ui::Window& window = open({1, 2});

    // A fresh program: the format chosen, no name.
    EXPECT_EQ(exportNow(window), "Export: Die Exportdatei kann nicht angelegt werden: es ist kein Dateiname "
                                 "angegeben.\nWählen Sie das Format oder mit \"...\" eine Datei.");
    EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Exclamation);

    struct Case {
        std::uint8_t format;
        std::string file;
        std::string error;
    };
    std::filesystem::create_directory(dir.path() / "ordner.csv");
    const Case cases[] = {
        // The system's text in the user's language, as the C library gives it.
        {output::ExportDBase3, (dir.path() / "fehlt" / "ADREXP.DBF").string(), std::strerror(ENOENT) + std::string(" (2)")},
        {output::ExportCsv, (dir.path() / "fehlt" / "ADREXP.CSV").string(), std::strerror(ENOENT) + std::string(" (2)")},
        {output::ExportCsv, (dir.path() / "ordner.csv").string(), std::strerror(EISDIR) + std::string(" (21)")},
        {output::ExportDBase4, "/dev/full", std::strerror(EINVAL) + std::string(" (22)")}, // a device is never written or replaced
        {output::ExportCsv, "/dev/full", std::strerror(EINVAL) + std::string(" (22)")},
    };
    const std::vector<std::string> before = fileNamesIn(dir.path());
    for (const Case& c : cases) {
        choose(window, c.format, c.file);
        EXPECT_EQ(exportNow(window), "Export: Die Exportdatei " + c.file + " konnte nicht angelegt werden.\nFehler: "
                                         + c.error)
            << c.file;
        EXPECT_EQ(bar(window), 0) << c.file;
        EXPECT_TRUE(window.control(ec::Export)->isEnabled());
    }
    EXPECT_EQ(fileNamesIn(dir.path()), before);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "ordner.csv"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    closeWindow(window);
}

// The disk fills up half-way (the file size limit stands in for it): the
// earlier file of that name survives, the incomplete one goes, the bar
// does not stay where the run broke off.
TEST_F(ExportTest, AWriteThatFailsHalfWayKeepsTheEarlierFile)
{
    addAddresses(40, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    std::vector<std::int32_t> marks;
    for (int i = 1; i <= 40; ++i)
        marks.push_back(i);
    ui::Window& window = open(marks);
    const char* names[] = {"", "voll.dbf", "voll4.dbf", "voll.csv"};
    for (std::uint8_t format = 1; format <= 3; ++format) {
        const std::string earlier = "vollständige Datei eines früheren Exports " + std::to_string(format);
        const std::string file = earlierExport(names[format], earlier);
        choose(window, format, file);
        // 40 rows need about 40 KB (dBase) or 4 KB (CSV); the limit lets the
        // file be created and then runs out in the middle.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = format == output::ExportCsv ? 2000 : 20000;
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limited);
        const std::string message = exportNow(window);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_EQ(message, "Export: Die Exportdatei " + file
                               + " konnte nicht geschrieben werden.\nFehler: " + std::strerror(EFBIG) + " (27)\n"
                                 "Export abgebrochen, die unvollständige Datei wurde entfernt.\n"
                                 "Die vorhandene Datei ist unverändert.")
            << int(format);
        EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Exclamation);
        EXPECT_EQ(readFile(file), earlier) << int(format);
        EXPECT_EQ(bar(window), 0) << "the bar does not pretend the export got anywhere";
        EXPECT_TRUE(window.control(ec::Export)->isEnabled());
    }
    EXPECT_EQ(fileNamesIn(targetFolder()), (std::vector<std::string>{"voll.csv", "voll.dbf", "voll4.dbf"}));
    closeWindow(window);
}

// A read that fails for another reason than "not found" is an error too:
// here another station keeps the table file itself locked.
TEST_F(ExportTest, AnAddressThatCannotBeReadStopsTheExport)
{
    addAddresses(3, [](core::Adressen&, int) {});
    ui::Window& window = open({1, 2, 3});
    const std::string file = (dir.path() / "gesperrt.csv").string();
    choose(window, output::ExportCsv, file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("ADRESSEN.TPS", &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string message = exportNow(window);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(message, "Export: Die Adresse 1 konnte nicht gelesen werden.\nFehler: File Is Already Locked (32)\n"
                       "Export abgebrochen, die unvollständige Datei wurde entfernt.");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(bar(window), 0);
    // With the file free again the same export succeeds.
    EXPECT_EQ(exportNow(window), "Export: 3 Datensätze exportiert");
    EXPECT_EQ(bar(window), 3);
    closeWindow(window);
}

// ---------------------------------------------------------------------------
// A long export runs in slices of time, and stops only when the user agrees

TEST_F(ExportTest, ALongExportMovesTheBarInSlicesAndKeepsTheButtonsStill)
{
    const std::vector<std::int32_t> marks = addMany();
    ui::Window& window = open(marks);
    const std::string file = (dir.path() / "lang.csv").string();
    choose(window, output::ExportCsv, file);

    const std::size_t boxes = program.boxes().size();
    const std::vector<std::string> before = fileNamesIn(dir.path());
    clickExport(window);
    std::vector<int> seen{bar(window)};
    EXPECT_GT(seen.front(), 0);
    EXPECT_LT(seen.front(), ManyAddresses) << "the first slice gives the window its turn long before the end";
    for (int control : {ec::Export, ec::Choose, ec::DBase3, ec::Csv})
        EXPECT_FALSE(window.control(control)->isEnabled()) << "no second run while one goes: " << control;
    EXPECT_FALSE(std::filesystem::exists(file)) << "the target's name appears only when the file is complete";
    while (program.boxes().size() == boxes && seen.size() < 10000) {
        window.fireTimer();
        driver.settle();
        seen.push_back(bar(window));
    }
    ASSERT_EQ(program.boxes().back(), "Export: " + output::ExportedMessage(ManyAddresses));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), ManyAddresses);
    const std::string written = readFile(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), ManyAddresses);
    std::vector<std::string> after = before;
    after.push_back("lang.csv");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(fileNamesIn(dir.path()), after) << "nothing but the file itself is left";
    EXPECT_TRUE(window.control(ec::Export)->isEnabled());
    EXPECT_TRUE(testsupport::hasKeyboardFocus(window, ec::Export)) << "the keyboard is back where the run started";
    closeWindow(window);
}

// Enter pressed while the bar runs, with the keyboard where it really is:
// the export goes on, and nothing closes the window.
TEST_F(ExportTest, EnterWhileTheBarRunsNeitherClosesNorStops)
{
    const std::vector<std::int32_t> marks = addMany();
    ui::Window& window = open(marks);
    const std::string file = earlierExport("ADREXP.CSV", "fertige Datei des letzten Exports\r\n");
    choose(window, output::ExportCsv, file);
    const std::size_t boxes = program.boxes().size();

    clickExport(window);
    ASSERT_LT(bar(window), ManyAddresses);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(testsupport::hasKeyboardFocus(window, ec::Close)) << "the focus never moves to \"Beenden\" by itself";
    EXPECT_TRUE(window.topLevel()->isAncestorOf(focus)) << "the export window keeps the keyboard";
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        driver.settle();
        window.fireTimer();
        driver.settle();
    }
    EXPECT_TRUE(isOpen("P1$WINDOW"));
    const std::string finished = runToEnd(window, boxes);
    EXPECT_EQ(finished, "Export: " + output::ExportedMessage(ManyAddresses));
    EXPECT_EQ(program.boxes().size(), boxes + 1) << "no question, no stop: " << ::testing::PrintToString(program.boxes());
    closeWindow(window);
    const std::string written = readFile(file);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), ManyAddresses);
}

// Every way of closing the window while the export runs asks first. "Nein"
// lets it go on; "Ja" stops it, says so, removes the incomplete file, keeps
// the earlier one and closes the window, which frees the table's lock.
TEST_F(ExportTest, ClosingDuringTheExportAsksAndAStopKeepsTheEarlierFile)
{
    const std::vector<std::int32_t> marks = addMany();
    const std::string earlier = "1,\"fertige Datei des letzten Exports\"\r\n";
    const std::string file = earlierExport("ADREXP.CSV", earlier);

    struct Way {
        const char* name;
        std::function<void(ui::Window&)> close;
    };
    const Way ways[] = {
        {"click on Beenden",
         [](ui::Window& w) { QTest::mouseClick(w.control(ec::Close)->widget(), Qt::LeftButton); }},
        {"Esc",
         [](ui::Window& w) {
             QWidget* focus = QApplication::focusWidget();
             ASSERT_TRUE(focus && w.topLevel()->isAncestorOf(focus)) << "the export window has the keyboard";
             QTest::keyClick(focus, Qt::Key_Escape);
         }},
        {"close box", [](ui::Window& w) { w.topLevel()->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ui::Window& window = open(marks);
        choose(window, output::ExportCsv, file);
        clickExport(window);
        const int reached = bar(window);
        ASSERT_LT(reached, ManyAddresses);

        program.answer({ui::BUTTON::NO});
        way.close(window);
        driver.settle();
        ASSERT_FALSE(program.shown().empty());
        const ui::DialogRequest& asked = program.shown().back();
        EXPECT_EQ(asked.caption + ": " + asked.text, "Export: Der Export läuft noch.\nSoll er abgebrochen werden?");
        EXPECT_EQ(asked.buttons, ui::BUTTON::YES + ui::BUTTON::NO);
        EXPECT_EQ(asked.defaultButton, ui::BUTTON::NO) << "an Enter too many must not stop it";
        EXPECT_EQ(asked.icon, ui::MessageIcon::Question);
        ASSERT_TRUE(isOpen("P1$WINDOW")) << "\"Nein\": the export goes on";
        window.fireTimer();
        driver.settle();
        EXPECT_GT(bar(window), reached);

        program.answer({ui::BUTTON::YES});
        way.close(window);
        waitForEnd();
        EXPECT_EQ(program.boxes().back(), "Export: Export abgebrochen, die unvollständige Datei wurde entfernt.\n"
                                          "Die vorhandene Datei ist unverändert.");
        EXPECT_EQ(program.shown().back().icon, ui::MessageIcon::Exclamation);
        EXPECT_EQ(readFile(file), earlier);
        EXPECT_EQ(fileNamesIn(targetFolder()), std::vector<std::string>{"ADREXP.CSV"});
        EXPECT_TRUE(anotherStationCanLock()) << "the window's caller let go of the table";
    }
}

// Closing the program while an export runs asks the same question. "Nein"
// keeps the export, its window and the window that called it, and the
// program stays; "Ja" stops it and the program ends, the earlier file kept.
TEST_F(ExportTest, ClosingTheProgramDuringTheExportAsksFirst)
{
    const std::vector<std::int32_t> marks = addMany();
    const std::string earlier = "fertige Datei des letzten Exports";
    const std::string file = earlierExport("ADREXP.DBF", earlier);
    core::RegisterFrameWindow("BrowseAdressen", [this, marks] { callingList(marks); });
    bool programEnded = false;
    driver.start([&] {
        core::Main();
        programEnded = true;
    });
    ui::Window& frame = waitFor("P1$APPFRAME");
    driver.press(frame, core::FrameControl::StandardTable);
    ui::Window& list = waitFor("LISTE");
    driver.press(list, 1);
    ui::Window& window = waitFor("P1$WINDOW");
    driver.settle();
    choose(window, output::ExportDBase3, file);
    clickExport(window);
    const int reached = bar(window);
    ASSERT_LT(reached, ManyAddresses);

    program.responder.hold(true);
    driver.press(frame, core::FrameControl::Quit);
    ASSERT_TRUE(driver.runUntil([&] { return !program.responder.pending().empty(); }));
    EXPECT_EQ(program.responder.pending().front()->request().text, "Der Export läuft noch.\nSoll er abgebrochen werden?");
    // The frame's clock ticks while the user decides; then "Nein".
    frame.fireTimer();
    driver.settle();
    program.responder.answerPending(ui::BUTTON::NO);
    program.responder.hold(false);
    driver.settle();
    window.fireTimer();
    driver.settle();
    EXPECT_GT(bar(window), reached) << "the export goes on";
    EXPECT_EQ(runToEnd(window, program.boxes().size()), "Export: " + output::ExportedMessage(ManyAddresses));
    driver.press(window, ec::Close);
    ASSERT_TRUE(driver.runUntil([&] { return !isOpen("P1$WINDOW"); }));
    driver.settle();
    EXPECT_TRUE(isOpen("LISTE")) << "the calling window stays: the program was not closed";
    EXPECT_FALSE(programEnded);
    const std::string complete = readFile(file);
    EXPECT_NE(complete, earlier);

    // Once more, and this time "Ja".
    driver.press(list, 1);
    ui::Window& again = waitFor("P1$WINDOW");
    driver.settle();
    clickExport(again);
    ASSERT_LT(bar(again), ManyAddresses);
    // The user takes longer than the frame's tick to answer: the program
    // still ends once the export has stopped.
    program.responder.hold(true);
    driver.press(frame, core::FrameControl::Quit);
    ASSERT_TRUE(driver.runUntil([&] { return !program.responder.pending().empty(); }));
    frame.fireTimer();
    driver.settle();
    program.responder.hold(false);
    program.responder.answerPending(ui::BUTTON::YES);
    ASSERT_TRUE(driver.runUntil([&] { return programEnded; }));
    EXPECT_EQ(program.boxes().back(), "Export: Export abgebrochen, die unvollständige Datei wurde entfernt.\n"
                                      "Die vorhandene Datei ist unverändert.");
    EXPECT_EQ(readFile(file), complete);
    EXPECT_EQ(fileNamesIn(targetFolder()), std::vector<std::string>{"ADREXP.DBF"});
    EXPECT_TRUE(anotherStationCanLock());
    core::RegisterFrameWindow("BrowseAdressen", {});
}

// ---------------------------------------------------------------------------
// The table lock while the window is open

// The window's thread holds the address table's whole-file lock; another
// thread of the program and another station still open and read the
// addresses (and are refused only writing), and nobody's program ends.
TEST_F(ExportTest, WhileTheWindowIsOpenOthersOpenAndReadTheAddresses)
{
    addAddresses(3, [](core::Adressen& adr, int i) { adr.NAME = "Name" + std::to_string(i); });
    ui::Window& window = open({1, 2, 3});
    ASSERT_EQ(lockResult, st::NoError);

    struct Seen {
        int read = -1;
        std::string name;
        int write = -1;
    };
    // Reads address 2 and tries to change it.
    auto readAndTryToWrite = [](st::TableFile& file, core::Adressen& adr, Seen& seen) {
        adr.ADRESSNR = 2;
        seen.read = file.get(adr.KEYADRESSNR);
        seen.name = adr.NAME.get();
        adr.NAME = "Geändert";
        seen.write = file.put();
    };

    // Another thread of this program, through the guarded open of its tables.
    Seen thread;
    bool threadDone = false;
    driver.start([&] {
        core::TableUse use({core::TableId::Adressen});
        readAndTryToWrite(core::tables().file(core::TableId::Adressen), core::tables().ADR, thread);
        threadDone = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return threadDone; }));

    // Another station.
    Seen station;
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        st::TableFile& file = st::tableFor<core::Adressen>();
        ASSERT_EQ(file.open(core::SharedOpenMode), st::NoError);
        readAndTryToWrite(file, file.record<core::Adressen>(), station);
        file.close();
    }

    for (const Seen* seen : {&thread, &station}) {
        EXPECT_EQ(seen->read, st::NoError);
        EXPECT_EQ(seen->name, "Name2");
        EXPECT_EQ(seen->write, st::FileIsAlreadyLocked);
    }
    EXPECT_TRUE(isOpen("P1$WINDOW"));
    const std::string file = (dir.path() / "waehrend.csv").string();
    choose(window, output::ExportCsv, file);
    EXPECT_EQ(exportNow(window), "Export: 3 Datensätze exportiert");
    closeWindow(window);
    EXPECT_NE(readFile(file).find("\"Name2\""), std::string::npos) << "nobody changed the addresses meanwhile";
}

} // namespace
