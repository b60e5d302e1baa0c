#include "runtime/ui/dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <cstdlib>

#include "runtime/platform/folders.h"
#include "runtime/report/printer.h"
#include "runtime/ui/application.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/printerdialog.h"
#include "runtime/ui/scheduler.h"
#include "runtime/ui/window.h"

namespace runtime::ui {

namespace {
DialogHook& dialogHook()
{
    static DialogHook hook;
    return hook;
}

HaltHandler& haltHandler()
{
    static HaltHandler handler;
    return handler;
}

std::string withLineBreaks(std::string text)
{
    for (char& c : text)
        if (c == '|')
            c = '\n';
    return text;
}

// A dialog belongs to the program's frame: the window system keeps it above
// the frame and gives it no minimise or maximise button, and it opens
// centred over the window that asks. The asking window is no parent: it is
// disabled while its thread waits, and a disabled parent would disable the
// dialog with it. The frame itself only loses its menu and toolbar then,
// never the dialogs it carries.
QWidget* dialogOwner()
{
    Window* frame = Window::frame();
    return frame ? frame->topLevel() : nullptr;
}

// The window that asks: a child window of the frame with its own place in
// the frame, so that the question opens over the form that asks it, not in
// the middle of the frame.
QWidget* askingWindow()
{
    if (Window* w = Window::active(); w && w->topLevel())
        return w->topLevel();
    return dialogOwner();
}

void setDialogFlags(QWidget* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    if (QWidget* owner = dialogOwner())
        keepAbove(*dialog, owner);
}

// A dialog is centred on the asking window as it shows, when its layout has
// given it its size and before the window system puts it on the screen; a
// message box settles its size only in its own show handling, after that,
// and is centred again. Qt's own centring, done before the dialog has a
// frame, leaves it higher and further left by the frame's width.
void centreOnShown(QWidget& dialog, const QWidget* over)
{
    if (over && over->isVisible())
        centreOver(dialog, over);
}

class CentreOnShow : public QObject {
public:
    CentreOnShow(QWidget* dialog, QWidget* over) : QObject(dialog), over_(over) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            centreOnShown(*static_cast<QWidget*>(watched), over_);
        return false;
    }

private:
    QPointer<QWidget> over_;
};

class ProgramMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QPointer<QWidget> over = askingWindow();

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centreOnShown(*this, over);
    }
};

void showOverProgramWindow(QWidget* dialog)
{
    if (RuntimeThread* thread = Scheduler::instance().current())
        thread->dialog = dialog;
    dialog->adjustSize();
    dialog->installEventFilter(new CentreOnShow(dialog, askingWindow()));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// Modality per runtime thread: the asking thread's windows take no input
// while it waits; other threads' windows are untouched.
class ThreadInputBlock {
public:
    ThreadInputBlock() : thread_(Scheduler::instance().current())
    {
        if (thread_)
            for (Window* w : thread_->windows())
                w->setInputBlocked(true);
    }
    ~ThreadInputBlock()
    {
        if (thread_)
            for (Window* w : thread_->windows())
                w->setInputBlocked(false);
    }
    ThreadInputBlock(const ThreadInputBlock&) = delete;
    ThreadInputBlock& operator=(const ThreadInputBlock&) = delete;

private:
    RuntimeThread* thread_;
};

void showMessageBox(const std::shared_ptr<PendingDialog>& pending)
{
    const DialogRequest& r = pending->request();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (r.icon) {
    case MessageIcon::Exclamation:
        icon = QMessageBox::Warning;
        break;
    case MessageIcon::Question:
        icon = QMessageBox::Question;
        break;
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Hand:
        icon = QMessageBox::Critical;
        break;
    case MessageIcon::None:
        break;
    }
    auto* box = new ProgramMessageBox(icon, QString::fromStdString(r.caption), QString::fromStdString(r.text),
                                QMessageBox::NoButton, dialogOwner());
    setDialogFlags(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The box takes the width its text and buttons need, each time it lays
    // itself out; its caption (often a form's title) needs the room the
    // window manager's bar takes for it, which an item of that width in its
    // layout keeps.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QScreen* screen = box->screen();
        const int most = screen ? screen->availableGeometry().width() : 0;
        const int needed = std::min(windowManagerTitleWidth(box->windowTitle()), most);
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1,
                      grid->columnCount());
    }
    static const std::pair<int, QMessageBox::ButtonRole> order[] = {
        {BUTTON::OK, QMessageBox::AcceptRole},     {BUTTON::YES, QMessageBox::YesRole},
        {BUTTON::NO, QMessageBox::NoRole},         {BUTTON::ABORT, QMessageBox::RejectRole},
        {BUTTON::RETRY, QMessageBox::AcceptRole},  {BUTTON::IGNORE, QMessageBox::AcceptRole},
        {BUTTON::CANCEL, QMessageBox::RejectRole},
    };
    static const std::pair<int, const char*> texts[] = {
        {BUTTON::OK, "OK"},       {BUTTON::YES, "&Ja"},          {BUTTON::NO, "&Nein"},
        {BUTTON::ABORT, "&Abbrechen"}, {BUTTON::RETRY, "&Wiederholen"}, {BUTTON::IGNORE, "&Ignorieren"},
        {BUTTON::CANCEL, "Abbrechen"},
    };
    // Esc and the close box answer with the box's cancelling button.
    int escapeAnswer = 0;
    for (int candidate : {BUTTON::CANCEL, BUTTON::NO, BUTTON::IGNORE, BUTTON::OK})
        if (!escapeAnswer && (r.buttons & candidate))
            escapeAnswer = candidate;
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (auto [value, role] : order) {
        if (!(r.buttons & value))
            continue;
        const char* text = "";
        for (auto [v, t] : texts)
            if (v == value)
                text = t;
        QPushButton* button = box->addButton(QString::fromUtf8(text), role);
        answers.emplace_back(button, value);
        if (value == r.defaultButton)
            box->setDefaultButton(button);
        if (value == escapeAnswer)
            box->setEscapeButton(button);
    }
    // The box reports the pressed button only once it has finished (it emits
    // `finished` before the button's own `clicked` reaches anyone else), so
    // the answer is read from the button the box says was clicked.
    QObject::connect(box, &QDialog::finished, [pending, box, answers = std::move(answers), escapeAnswer] {
        if (pending->answered())
            return;
        int answer = escapeAnswer;
        for (auto [button, value] : answers)
            if (button == box->clickedButton())
                answer = value;
        pending->answer(answer);
    });
    showOverProgramWindow(box);
}

void showPopup(const std::shared_ptr<PendingDialog>& pending)
{
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    int number = 0;
    for (const PopupItem& item : pending->request().items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        const int value = ++number;
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        action->setEnabled(!item.disabled);
        action->setCheckable(item.checkable);
        action->setChecked(item.checked);
        QObject::connect(action, &QAction::triggered, [pending, value] {
            if (!pending->answered())
                pending->answer(value);
        });
    }
    // A menu closed without a choice answers 0; triggered() comes after the
    // menu hides, so the "none" answer waits one turn of the event loop.
    QObject::connect(menu, &QMenu::aboutToHide, [pending] {
        QTimer::singleShot(0, [pending] {
            if (!pending->answered())
                pending->answer(0);
        });
    });
    menu->popup(QCursor::pos());
}

// The extension of the declared filter's first pattern when it is "*.ext", else "".
std::string defaultExtension(const std::string& filter)
{
    const std::size_t bar = filter.find('|');
    if (bar == std::string::npos)
        return {};
    std::string pattern = filter.substr(bar + 1, filter.find('|', bar + 1) - bar - 1);
    pattern = pattern.substr(0, pattern.find(';'));
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    std::string extension = pattern.substr(2);
    if (extension.find_first_of("*?[]./\\ ") != std::string::npos)
        return {};
    return extension;
}

// A file that is there keeps its name: the user chose that very file.
std::string nameToSave(const std::string& chosen, const std::string& filter)
{
    std::error_code ignored;
    return std::filesystem::exists(chosen, ignored) ? chosen : withDefaultExtension(chosen, filter);
}

QString qtFilter(const std::string& declared)
{
    // Declared as "Description|*.ext|Description|*.ext"; Qt wants "Description (*.ext);;..."
    const QStringList parts = QString::fromStdString(declared).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return filters.join(QStringLiteral(";;"));
}

// Where the file dialog opens and the name it proposes there: the proposed
// file's folder and its name; for a folder that does not exist, the nearest
// folder above it that does, and the rest of the path as the name. Confirmed
// unchanged, the dialog answers with the very file proposed.
std::pair<QString, QString> proposedPlace(const std::string& proposed)
{
    namespace fs = std::filesystem;
    const fs::path file(proposed);
    if (!file.is_absolute())
        return {QString::fromStdString(proposed), QString::fromStdString(proposed)};
    std::error_code ignored;
    fs::path folder = file.parent_path();
    while (folder.has_relative_path() && !fs::is_directory(folder, ignored))
        folder = folder.parent_path();
    return {QString::fromStdString(folder.string()), QString::fromStdString(file.lexically_relative(folder).string())};
}

void showFileDialog(const std::shared_ptr<PendingDialog>& pending)
{
    const DialogRequest& r = pending->request();
    const auto [folder, name] = proposedPlace(r.fileName);
    auto* dialog = new QFileDialog(dialogOwner(), QString::fromStdString(r.caption), folder, qtFilter(r.filter));
    setDialogFlags(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    const bool save = r.kind == DialogRequest::Kind::SaveFile;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller decides about an existing file; Qt's question would run a
    // message box of its own, modal, outside the runtime's dialogs.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, save);
    if (!name.isEmpty())
        dialog->selectFile(name);
    QObject::connect(dialog, &QFileDialog::fileSelected, [pending](const QString& file) {
        if (!pending->answered())
            pending->answer(1, file.toStdString());
    });
    QObject::connect(dialog, &QDialog::finished, [pending] {
        if (!pending->answered())
            pending->answer(0);
    });
    showOverProgramWindow(dialog);
}

void showPrinterSetup(const std::shared_ptr<PendingDialog>& pending)
{
    const DialogRequest& r = pending->request();
    auto* dialog = new PrinterDialog(QString::fromStdString(r.caption), QString::fromStdString(r.printer),
                                     QString::fromStdString(r.fileName), dialogOwner());
    setDialogFlags(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QDialog::finished, [pending, dialog](int result) {
        if (pending->answered())
            return;
        if (result != QDialog::Accepted)
            pending->answer(0);
        else if (dialog->pdfChosen())
            pending->answer(1, dialog->pdfFile().toStdString());
        else
            pending->answer(1, {}, dialog->printer().toStdString());
    });
    showOverProgramWindow(dialog);
}

// Hands the request to the hook or the screen and waits for its answer.
std::shared_ptr<PendingDialog> ask(DialogRequest request)
{
    RuntimeThread* thread = Scheduler::instance().current();
    request.thread = thread ? thread->number() : 0;
    auto pending = std::make_shared<PendingDialog>(std::move(request));
    if (dialogHook()) {
        dialogHook()(pending);
    } else if (QApplication::instance() && thread) {
        switch (pending->request().kind) {
        case DialogRequest::Kind::Message:
            showMessageBox(pending);
            break;
        case DialogRequest::Kind::Popup:
            showPopup(pending);
            break;
        case DialogRequest::Kind::OpenFile:
        case DialogRequest::Kind::SaveFile:
            showFileDialog(pending);
            break;
        case DialogRequest::Kind::PrinterSetup:
            showPrinterSetup(pending);
            break;
        }
    }
    if (!pending->answered() && thread) {
        ThreadInputBlock block;
        Scheduler::instance().waitUntil([pending] { return pending->answered(); });
    }
    if (!pending->answered()) {
        // Nothing can answer: outside a runtime thread, or the thread is being
        // unwound at exit. Take the default so no caller acts on a choice.
        pending->answer(pending->request().defaultButton);
    }
    return pending;
}
} // namespace

MessageIcon systemMessageIcon(std::uint32_t handle)
{
    if ((handle & 0xFFFFu) != 0x01FFu || (handle >> 24) != 0x7Fu)
        return MessageIcon::None;
    switch ((handle >> 16) & 0xFFu) {
    case 1:
        return MessageIcon::Hand;
    case 3:
        return MessageIcon::Question;
    case 4:
        return MessageIcon::Exclamation;
    case 5:
        return MessageIcon::Information;
    default:
        return MessageIcon::None;
    }
}

std::vector<PopupItem> parsePopup(const std::string& text)
{
    std::vector<PopupItem> items;
    if (text.find_first_not_of(' ') == std::string::npos)
        return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        PopupItem item;
        if (part == "-") {
            item.separator = true;
        } else {
            std::size_t i = 0;
            for (; i < part.size(); ++i) {
                if (part[i] == '~')
                    item.disabled = true;
                else if (part[i] == '+')
                    item.checkable = item.checked = true;
                else if (part[i] == '-')
                    item.checkable = true;
                else
                    break;
            }
            item.text = part.substr(i);
        }
        items.push_back(std::move(item));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return items;
}

void PendingDialog::answer(int result, std::string fileName, std::string printer)
{
    answered_ = true;
    result_ = result;
    fileName_ = std::move(fileName);
    printer_ = std::move(printer);
    Scheduler::instance().schedule();
}

void setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

void setHaltHandler(HaltHandler handler)
{
    haltHandler() = std::move(handler);
}

int MESSAGE(const std::string& text, const std::string& caption, MessageIcon icon, int buttons, int defaultButton)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.text = withLineBreaks(text);
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons == 0 ? BUTTON::OK : buttons;
    // A default that is not among the buttons falls back to the first one.
    request.defaultButton = defaultButton;
    if (!(request.buttons & request.defaultButton))
        request.defaultButton = request.buttons & -request.buttons;
    return ask(std::move(request))->result();
}

void HALT(int exitCode, const std::string& text)
{
    if (!text.empty())
        MESSAGE(text, "Halt", MessageIcon::None, BUTTON::OK, BUTTON::OK);
    if (haltHandler()) {
        haltHandler()(exitCode);
        throw ProgramHalted{exitCode};
    }
    // At once: no window's closing routine, no end-of-program work.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void STOP(const std::string& text)
{
    if (MESSAGE(text, "Stop", MessageIcon::Hand, BUTTON::ABORT | BUTTON::IGNORE, BUTTON::ABORT) != BUTTON::IGNORE)
        HALT(0);
}

int POPUP(const std::string& text)
{
    std::vector<PopupItem> items = parsePopup(text);
    if (items.empty())
        return 0;
    DialogRequest request;
    request.kind = DialogRequest::Kind::Popup;
    request.text = text;
    request.items = std::move(items);
    auto pending = ask(std::move(request));
    // Only an enabled item counts as chosen, whoever answered.
    const int chosen = pending->result();
    int number = 0;
    for (const PopupItem& item : pending->request().items)
        if (!item.separator && ++number == chosen)
            return item.disabled ? 0 : chosen;
    return 0;
}

void BEEP()
{
    QApplication::beep();
}

bool printerSetup(const std::string& title, std::string* pdfFile)
{
    runtime::report::PrinterSettings& settings = runtime::report::printerSettings();
    DialogRequest request;
    request.kind = DialogRequest::Kind::PrinterSetup;
    request.caption = title;
    request.printer = runtime::report::printerName();
    request.fileName = settings.pdfFile.empty() ? runtime::report::printFileName("Adressliste") : settings.pdfFile;
    auto pending = ask(std::move(request));
    if (pending->result() != 1)
        return false;
    if (!pending->fileName().empty()) {
        settings.printerName = runtime::report::PdfPrinterName;
        settings.pdfFile = runtime::report::printFileName(pending->fileName());
        if (pdfFile)
            *pdfFile = settings.pdfFile;
    } else if (!pending->printer().empty() && pending->printer() != runtime::report::PdfPrinterName) {
        settings.printerName = pending->printer();
    }
    return true;
}

std::string withDefaultExtension(const std::string& fileName, const std::string& filter)
{
    const std::string extension = defaultExtension(filter);
    return extension.empty() ? fileName : runtime::platform::withExtension(fileName, "." + extension);
}

bool fileDialog(const std::string& title, std::string& fileName, const std::string& filter, bool save)
{
    DialogRequest request;
    request.kind = save ? DialogRequest::Kind::SaveFile : DialogRequest::Kind::OpenFile;
    request.caption = title;
    request.fileName = fileName;
    request.filter = filter;
    auto pending = ask(std::move(request));
    if (pending->result() != 1 || pending->fileName().empty())
        return false;
    fileName = save ? nameToSave(pending->fileName(), filter) : pending->fileName();
    return true;
}

} // namespace runtime::ui
