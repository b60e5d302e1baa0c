#include "output/adressexport.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "core/forms/controls.h"
#include "core/forms/procedure.h"
#include "core/marks.h"
#include "output/declare.h"
#include "output/fileerror.h"
#include "runtime/base/threaddata.h"
#include "runtime/platform/folders.h"
#include "runtime/storage/csv.h"
#include "runtime/storage/dbase.h"
#include "runtime/storage/errors.h"
#include "runtime/text/characters.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/resources.h"

namespace output {

namespace ui = runtime::ui;
namespace st = runtime::storage;
namespace fs = std::filesystem;
namespace ec = ExportControl;

namespace {

bool isDBase(std::uint8_t format) { return format != ExportCsv; }

std::string_view extensionOf(std::uint8_t format) { return isDBase(format) ? ".DBF" : ".CSV"; }

bool exists(const std::string& name)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(name, error));
}

} // namespace

// The file of one format over its export record.
class ExportRun::Target {
public:
    virtual ~Target() = default;
    virtual int create() = 0;
    virtual int open() = 0;
    virtual int stream() = 0;
    // The addresses of `numbers` as rows, as TableFile::getEach hands them
    // on: each address is read straight into the export record and written
    // as its row; `each` is told the number, the read's code and whether its
    // row was written (the thread's error says why not), and returns false
    // to stop.
    using Each = std::function<bool(std::int32_t number, int read, bool written)>;
    virtual void addEach(st::TableFile& addresses, std::span<const std::int32_t> numbers, const Each& each) = 0;
    virtual int flush() = 0;
    virtual int close() = 0;
    virtual bool isOpen() const = 0;
};

namespace {

template <class ExportRecord, class File>
class FormatTarget final : public ExportRun::Target {
public:
    template <class... Args>
    FormatTarget(const std::string& fileName, Args... args)
        : record_(core::exportBuffer<ExportRecord>()), file_(record_, args...)
    {
        record_.setFlatFileName(fileName);
        // The columns no address fills stay blank, whatever the thread's
        // buffer held before.
        record_.clear();
    }
    int create() override { return file_.create(); }
    int open() override { return file_.open(st::ReadWrite); }
    int stream() override { return file_.stream(); }
    void addEach(st::TableFile& addresses, std::span<const std::int32_t> numbers, const Each& each) override
    {
        core::Adressen& adr = addresses.record<core::Adressen>();
        if (columns_.empty())
            columns_ = ExportColumns(record_, adr);
        addresses.getEach(
            adr.KEYADRESSNR, numbers,
            [&](std::int32_t number, int read) {
                return each(number, read, read == st::NoError && file_.add() == st::NoError);
            },
            columns_);
    }
    int flush() override { return file_.flush(); }
    int close() override { return file_.close(); }
    bool isOpen() const override { return file_.isOpen(); }

private:
    ExportRecord& record_;
    File file_;
    std::vector<st::TableFile::ReadInto> columns_;
};

std::unique_ptr<ExportRun::Target> makeTarget(std::uint8_t format, const std::string& fileName)
{
    switch (format) {
    case ExportDBase4:
        return std::make_unique<FormatTarget<core::ADREXP4, st::DBaseFile>>(fileName, st::DBaseFile::Version::DBase4);
    case ExportCsv:
        return std::make_unique<FormatTarget<core::ADREXPC, st::CsvFile>>(fileName);
    default:
        return std::make_unique<FormatTarget<core::ADREXP, st::DBaseFile>>(fileName, st::DBaseFile::Version::DBase3);
    }
}

} // namespace

ExportFileNames& exportFileNames()
{
    return runtime::ProcessData::instance().slot<ExportFileNames>();
}

namespace {
struct ExportSlice {
    std::chrono::steady_clock::duration time = std::chrono::milliseconds(40);
};
} // namespace

std::chrono::steady_clock::duration& ExportSliceTime()
{
    return runtime::ProcessData::instance().slot<ExportSlice>().time;
}

std::string& ExportFileName(std::uint8_t format)
{
    ExportFileNames& names = exportFileNames();
    switch (format) {
    case ExportDBase4: return names.ExportFileNameDBase4;
    case ExportCsv: return names.ExportFileNameCSV;
    default: return names.ExportFileNameDBase3;
    }
}

std::string DefaultExportFileName(std::uint8_t format)
{
    return (fs::path(runtime::platform::documentsFolder()) / ("ADREXP" + std::string(extensionOf(format)))).string();
}

std::string ExportFileFilter(std::uint8_t format)
{
    switch (format) {
    case ExportDBase4: return "dBase IV|*.DBF;*.dbf";
    case ExportCsv: return "CSV|*.CSV;*.csv";
    default: return "dBase III|*.DBF;*.dbf";
    }
}

std::string WithExportExtension(std::string_view fileName, std::uint8_t format)
{
    std::string name(fileName);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty())
        return name;
    const auto slash = name.find_last_of('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = name.rfind('.');
    // A leading dot names a hidden file; it starts no extension.
    const bool hasExtension = dot != std::string::npos && dot > base;
    const bool tableExtension = hasExtension && runtime::text::upper(std::string_view(name).substr(dot)) == ".TPS";
    // A file that is there already was chosen as it is; only a new name,
    // or one that would pass for a table, gets the format's extension.
    if (!tableExtension && (hasExtension || exists(name)))
        return name;
    if (tableExtension)
        name.erase(dot);
    if (name.size() == base)
        return name; // a folder: nothing to name
    return name + std::string(extensionOf(format));
}

std::string ExportedMessage(int written)
{
    return std::to_string(written) + " Datensätze exportiert";
}

ExportRun::ExportRun(std::uint8_t format, std::string fileName, std::span<const std::int32_t> marks)
    : format_(format), fileName_(WithExportExtension(fileName, format)), marks_(marks.begin(), marks.end())
{
}

ExportRun::~ExportRun()
{
    // Abandoned half-way (the window closed, the program ends): the target stays as it was.
    discardFile();
}

void ExportRun::discardFile()
{
    // The writer first lets go of the file, then it goes.
    if (target_ && target_->isOpen())
        target_->close();
    replacement_.discard();
}

std::string ExportRun::abandonedText() const
{
    return std::string(ExportStoppedText) + (replacement_.replacesAFile() ? std::string("|") + ExportUnchangedText : "");
}

ExportRun::State ExportRun::fail(std::string message)
{
    failure_ = std::move(message);
    discardFile();
    state_ = Failed;
    return state_;
}

ExportRun::State ExportRun::start()
{
    if (state_ != Ready)
        return state_;
    if (fileName_.empty())
        return fail("Die Exportdatei kann nicht angelegt werden: es ist kein Dateiname angegeben.|"
                    "Wählen Sie das Format oder mit \"...\" eine Datei.");
    const std::string cannotCreate = "Die Exportdatei " + fileName_ + " konnte nicht angelegt werden.|";
    if (replacement_.begin(fileName_) != st::NoError)
        return fail(cannotCreate + FileErrorText());
    target_ = makeTarget(format_, replacement_.temporary());
    if (target_->create() != st::NoError || target_->open() != st::NoError || target_->stream() != st::NoError) {
        // The error names the temporary file; the user knows the target.
        const std::string error = FileErrorText();
        return fail(cannotCreate + error
                    + (replacement_.replacesAFile() ? std::string("|") + ExportUnchangedText : std::string()));
    }
    state_ = Running;
    return state_;
}

ExportRun::State ExportRun::stop()
{
    if (state_ != Running)
        return state_;
    failure_ = abandonedText();
    discardFile();
    state_ = Stopped;
    return state_;
}

ExportRun::State ExportRun::slice(std::chrono::steady_clock::duration budget)
{
    if (state_ != Running)
        return state_;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    const auto notWritten = [&] {
        return "Die Exportdatei " + fileName_ + " konnte nicht geschrieben werden.|" + FileErrorText() + "|"
            + abandonedText();
    };
    st::TableFile& table = core::tables().file(core::TableId::Adressen);
    // The reads of a slice share one transaction of the address table: one
    // lock of the file for the slice instead of one per address. The table
    // is locked against other stations' writes for the whole export anyway,
    // and their reads go on beside it. Without the transaction (the file
    // busy) each read takes its own, as any read does.
    struct SliceTransaction {
        explicit SliceTransaction(st::TableFile& file) : file(file), open(file.stream() == st::NoError) {}
        ~SliceTransaction()
        {
            if (open)
                file.flush();
        }
        st::TableFile& file;
        bool open;
    } transaction(table);
    // The clock is asked every few marks only: it costs more than a row.
    // The marks are read a batch per statement (they are kept in rising
    // order), each address straight into the export's record; whatever
    // stops the slice is dealt with once that read is over.
    constexpr int marksBetweenClockReads = 16;
    int done = 0;
    std::string failure;
    target_->addEach(table, std::span<const std::int32_t>(marks_).subspan(next_),
                     [&](std::int32_t number, int read, bool written) {
                         ++next_;
                         if (written) {
                             ++written_;
                         } else if (read == st::NoError) {
                             failure = notWritten();
                             return false;
                         } else if (read != st::RecordNotAvailable) { // not found: deleted since it was marked
                             failure = "Die Adresse " + std::to_string(number) + " konnte nicht gelesen werden.|"
                                 + FileErrorText() + "|" + abandonedText();
                             return false;
                         }
                         return ++done % marksBetweenClockReads != 0 || std::chrono::steady_clock::now() < deadline;
                     });
    if (!failure.empty())
        return fail(failure);
    if (next_ < marks_.size())
        return state_;
    // Flushing syncs the file to disk, so the rename below never puts an
    // incomplete file in the target's place.
    if (target_->flush() != st::NoError || target_->close() != st::NoError)
        return fail(notWritten());
    if (replacement_.commit() != st::NoError)
        return fail(notWritten());
    state_ = Done;
    return state_;
}

namespace ExportControl {
int NameEntry(std::uint8_t format)
{
    switch (format) {
    case ExportDBase4: return DBase4Name;
    case ExportCsv: return CsvName;
    default: return DBase3Name;
    }
}
} // namespace ExportControl

namespace {

ui::WindowDecl exportWindow(std::uint8_t& format, std::int32_t& exported)
{
    using K = ui::ControlKind;
    ExportFileNames& names = exportFileNames();
    ui::WindowDecl w;
    w.label = "P1$WINDOW";
    w.title = "DatenExport Adressen";
    w.at = {ui::Default, ui::Default, 260, 111};
    w.font = {"Arial", 8};
    w.resizable = false;
    auto add = [&](ui::ControlDecl decl) -> ui::ControlDecl& {
        w.controls.push_back(std::move(decl));
        return w.controls.back();
    };
    add(DeclareControl(ec::Format, K::Option, "Export Typ", {6, 4, 64, 58})).use = format;
    add(DeclareControl(ec::DBase3, K::Radio, "dBase III", {14, 18, 52, 11}, {}, ec::Format));
    add(DeclareControl(ec::DBase4, K::Radio, "dBase IV", {14, 32, 52, 11}, {}, ec::Format));
    add(DeclareControl(ec::Csv, K::Radio, "CSV", {14, 46, 52, 11}, {}, ec::Format));
    add(core::Prompt(ec::Target, "Ziel :", {78, 4, 40, 10}));
    ui::ControlDecl& dBase3 = add(core::Entry(ec::DBase3Name, names.ExportFileNameDBase3, "@s250", {78, 16, 156, 12}));
    dBase3.flags = ui::ReadOnly | ui::Skip;
    ui::ControlDecl& dBase4 = add(core::Entry(ec::DBase4Name, names.ExportFileNameDBase4, "@s250", {78, 31, 156, 12}));
    dBase4.flags = ui::ReadOnly | ui::Skip;
    dBase4.tip = "dBase4 File";
    ui::ControlDecl& csv = add(core::Entry(ec::CsvName, names.ExportFileNameCSV, {}, {78, 46, 156, 12}));
    csv.flags = ui::ReadOnly | ui::Skip;
    csv.tip = "CSV File";
    add(core::Button(ec::Choose, "...", "Export- Verzeichnis und Datei wählen.", {238, 16, 16, 12}));
    ui::ControlDecl& progress = add(DeclareControl(ec::Progress, K::Progress, {}, {6, 70, 248, 10}));
    progress.use = exported;
    ui::ControlDecl& run = add(core::Button(ec::Export, "Exportieren", "Daten exportieren", {140, 88, 54, 16}));
    run.flags = ui::DefaultButton;
    ui::ControlDecl& close = add(core::Button(ec::Close, "Beenden", "Fenster schließen", {200, 88, 54, 16}));
    close.action = ui::StandardAction::Close;
    close.flags = ui::CancelButton;
    return w;
}

// The window as its procedure opens it, for whoever walks all windows.
struct DeclaredExport {
    std::uint8_t format = 0;
    std::int32_t exported = 0;
};
const ui::WindowResource resource("AdressExport", [] {
    auto declared = std::make_shared<DeclaredExport>();
    return ui::DeclaredWindow{exportWindow(declared->format, declared->exported), declared};
});

} // namespace

void AdressExport()
{
    std::uint8_t format = ExportDBase3;
    std::int32_t exported = 0;
    core::MarkQueue& marks = core::ThreadMarkQueue();
    core::WindowProcedure procedure(exportWindow(format, exported), {"AdressExport", {core::TableId::Adressen}, ec::DBase3});
    ui::Window& window = procedure.window();
    std::unique_ptr<ExportRun> run;

    auto busy = [&](bool exporting) {
        for (int control : {ec::Format, ec::DBase3, ec::DBase4, ec::Csv, ec::Choose, ec::Export}) {
            if (exporting)
                window.disable(control);
            else
                window.enable(control);
        }
        // The timer only wakes the window for the next slice; the slice's
        // own clock decides how much it does.
        window.setProperty(0, ui::Property::Timer, std::int64_t(exporting ? 1 : 0));
        if (!exporting)
            window.select(ec::Export);
    };
    // The end of a run: the controls back, the bar at 0 unless it is done, the message.
    auto finish = [&] {
        const std::unique_ptr<ExportRun> ended = std::move(run);
        busy(false);
        if (ended->state() != ExportRun::Done) {
            exported = 0;
            window.display(ec::Progress);
        }
        if (ended->state() == ExportRun::Done)
            ui::MESSAGE(ExportedMessage(ended->written()), "Export");
        else
            ui::MESSAGE(ended->failure(), "Export", ui::MessageIcon::Exclamation);
    };
    auto exportSlice = [&] {
        const ExportRun::State state = run->slice(ExportSliceTime());
        exported = run->processed();
        window.display(ec::Progress);
        if (state != ExportRun::Running)
            finish();
    };
    // A close request while the export runs: the user is asked first. True
    // when the window may close (the export was stopped).
    auto stopAsked = [&] {
        const int answer = ui::MESSAGE(ExportStopQuestion, "Export", ui::MessageIcon::Question,
                                       ui::BUTTON::YES + ui::BUTTON::NO, ui::BUTTON::NO);
        if (answer != ui::BUTTON::YES || !run)
            return !run;
        run->stop();
        finish();
        return true;
    };

    procedure.OpenProcedureWindow();
    while (procedure.accept()) {
        switch (window.event()) {
        case ui::EVENT::Timer:
            if (run)
                exportSlice();
            break;
        case ui::EVENT::CloseWindow:
        case ui::EVENT::CloseDown:
            // Stopped, the export closes (and the program, when it was
            // closing, goes on closing); otherwise it runs on.
            if (run && !stopAsked())
                procedure.cycle();
            break;
        case ui::EVENT::Accepted:
            switch (window.field()) {
            case ec::Format:
                exported = 0;
                window.display(ec::Progress);
                ExportFileName(format) = DefaultExportFileName(format);
                window.display(ec::NameEntry(format));
                break;
            case ec::Choose: {
                // The tables are opened by relative names: whatever the dialog
                // does, the working folder stays where it was.
                std::error_code ignored;
                const fs::path kept = fs::current_path(ignored);
                std::string& name = ExportFileName(format);
                std::string proposed = name.empty() ? DefaultExportFileName(format) : name;
                name.clear();
                window.display(ec::NameEntry(format));
                if (ui::fileDialog("Exportdatei erzeugen", proposed, ExportFileFilter(format), true))
                    name = WithExportExtension(proposed, format);
                window.display(ec::NameEntry(format));
                fs::current_path(kept, ignored);
                break;
            }
            case ec::Export: {
                if (run)
                    break;
                window.setProperty(ec::Progress, ui::Property::RangeLow, std::int64_t(0));
                window.setProperty(ec::Progress, ui::Property::RangeHigh, std::int64_t(marks.RECORDS()));
                exported = 0;
                window.display(ec::Progress);
                run = std::make_unique<ExportRun>(format, ExportFileName(format), marks.numbers());
                if (run->start() != ExportRun::Running) {
                    finish();
                    break;
                }
                // The name as written, extension included.
                ExportFileName(format) = run->fileName();
                window.display(ec::NameEntry(format));
                busy(true);
                exportSlice();
                break;
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    // A run still going when the window closed without asking (the program
    // being unwound) leaves the target as it was.
    run.reset();
}

} // namespace output
