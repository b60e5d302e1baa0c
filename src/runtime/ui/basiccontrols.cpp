// The basic controls: enough of every common kind for windows to work and be
// tested; the full set (formatted lists, sheets, spin boxes, colours, drag and
// drop) is installed as a factory over these.

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "runtime/text/pictures.h"
#include "runtime/ui/control.h"
#include "runtime/ui/events.h"
#include "runtime/ui/icons.h"
#include "runtime/ui/keycodes.h"

namespace runtime::ui {
namespace {

// Converts the runtime's std::string texts into QString for the widgets; fromStdString reads the
// bytes as UTF-8.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// The value shown for a variable through the control's picture, without the
// blank padding of fixed-width texts.
QString shown(const ControlDecl& decl)
{
    // Formats the variable's current value through the picture. Only trailing blanks are trimmed,
    // so a formatted "ab   " shows as "ab", while leading blanks (a right-aligned number's indent)
    // stay.
    std::string text = runtime::text::format(decl.use.get(), decl.picture);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return qs(text);
}

// Places a basic control's widget at its declared rectangle; a width or height
// of 0 takes the widget's natural size.
template <class W>
W* placed(W* widget, const ControlDecl& decl, ControlHost& host)
{
    // The host turns dialog units into pixels. Only a dimension declared as 0 is replaced by the
    // size hint, so a declaration with width 0 and height 12 keeps the converted height and takes
    // the hint's width. The hint is read as the widget stands now: buttons and check boxes already
    // carry their caption, while labels and edits are still empty.
    QRect rect = host.toPixels(decl.at);
    const QSize natural = widget->sizeHint();
    if (decl.at.width == 0)
        rect.setWidth(natural.width());
    if (decl.at.height == 0)
        rect.setHeight(natural.height());
    widget->setGeometry(rect);
    return widget;
}

// A label that takes no input. String controls with a variable show it through the picture; every
// other kind, including kinds with no basic version, shows the declared text.
class PromptControl : public Control {
public:
    PromptControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), label_(placed(new QLabel(parent), decl, host))
    {
        // Filled at once, so the window shows the text without waiting for a display pass.
        display();
    }
    QWidget* widget() override { return label_; }
    void display() override
    {
        // The label belongs to its Qt parent, not to the control; once Qt has deleted it the
        // QPointer reads null and display does nothing.
        if (!label_)
            return;
        if (decl_.kind == ControlKind::String && decl_.use)
            label_->setText(shown(decl_));
        else
            label_->setText(qs(decl_.text));
    }
    int accept() override { return 0; }

private:
    QPointer<QLabel> label_;
};

// A one-line input, used for Entry, Combo and Spin. It edits the variable's text as formatted by
// the picture and parses it back on accept.
class EntryControl : public Control {
public:
    EntryControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), edit_(placed(new QLineEdit(parent), decl, host))
    {
        edit_->setReadOnly(decl.has(ReadOnly));
        if (decl.has(Password))
            edit_->setEchoMode(QLineEdit::Password);
        // A picture that cannot be read, or whose width is not positive, leaves the length
        // unlimited.
        if (const auto picture = runtime::text::Picture::read(decl.picture))
            if (picture->width() > 0)
                edit_->setMaxLength(picture->width());
        // editingFinished fires on Return and on focus loss. Accepted is queued only when the text
        // was changed, and clearing the flag keeps a second editingFinished without new typing
        // from queueing again. context_ as receiver drops the connection, and the lambda's `this`,
        // with the control.
        QObject::connect(edit_, &QLineEdit::editingFinished, &context_, [this] {
            if (edit_ && edit_->isModified()) {
                edit_->setModified(false);
                host_.queueEvent(EVENT::Accepted, number());
            }
        });
        display();
    }
    QWidget* widget() override { return edit_; }
    void display() override
    {
        // Overwrites any typed text with the variable's value.
        if (edit_)
            edit_->setText(shown(decl_));
    }
    int accept() override
    {
        if (!edit_)
            return 0;
        QString typed = edit_->text();
        // Upper is applied before the checks, so "abc" is parsed as "ABC". Required rejects a text
        // that is blank after trimming, such as "   ". Any reject returns before set, so the
        // variable keeps its value.
        if (decl_.has(Upper))
            typed = typed.toUpper();
        if (decl_.has(Required) && typed.trimmed().isEmpty())
            return RejectInvalidInput;
        const auto value = runtime::text::parse(typed.toStdString(), decl_.picture);
        if (!value)
            return RejectInvalidInput;
        decl_.use.set(*value);
        return 0;
    }

private:
    QPointer<QLineEdit> edit_;
    QObject context_; // its connections end with the control
};

// A multi-line input whose text is the variable's text without a picture. It reports Accepted when
// the document's modified flag turns on, which is once per run of edits rather than on every
// keystroke.
class TextControl : public Control {
public:
    TextControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), edit_(placed(new QPlainTextEdit(parent), decl, host))
    {
        edit_->setReadOnly(decl.has(ReadOnly));
        QObject::connect(edit_, &QPlainTextEdit::modificationChanged, &context_, [this](bool changed) {
            if (changed)
                host_.queueEvent(EVENT::Accepted, number());
        });
        display();
    }
    QWidget* widget() override { return edit_; }
    void display() override
    {
        if (!edit_)
            return;
        edit_->setPlainText(qs(runtime::valueToText(decl_.use.get())));
        // Leaves the flag clear, so the user's next edit flips it and is reported.
        edit_->document()->setModified(false);
    }
    int accept() override
    {
        if (edit_) {
            // Takes the whole text; there is no parse, so accept always returns 0 and clears the
            // flag for the next report.
            decl_.use.set(edit_->toPlainText().toStdString());
            edit_->document()->setModified(false);
        }
        return 0;
    }

private:
    QPointer<QPlainTextEdit> edit_;
    QObject context_;
};

// A push button with caption and optional icon. A click queues Accepted; there is no variable, so
// display only shows the caption again, which is how a changed Text property reaches it.
class ButtonControl : public Control {
public:
    ButtonControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), button_(placed(new QPushButton(qs(decl.text), parent), decl, host))
    {
        if (!decl.icon.empty())
            button_->setIcon(iconFor(decl.icon));
        button_->setDefault(decl.has(DefaultButton));
        QObject::connect(button_, &QPushButton::clicked, &context_, [this] { host_.queueEvent(EVENT::Accepted, number()); });
    }
    QWidget* widget() override { return button_; }
    void display() override
    {
        if (button_)
            button_->setText(qs(decl_.text));
    }
    int accept() override { return 0; }

private:
    QPointer<QPushButton> button_;
    QObject context_;
};

// A check box for a variable read as a number: any nonzero value is checked, and accept stores 1
// or 0. Only the user's clicks queue Accepted, because QAbstractButton emits clicked on user
// toggles but not on setChecked from display.
class CheckControl : public Control {
public:
    CheckControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), box_(placed(new QCheckBox(qs(decl.text), parent), decl, host))
    {
        QObject::connect(box_, &QCheckBox::clicked, &context_, [this] { host_.queueEvent(EVENT::Accepted, number()); });
        display();
    }
    QWidget* widget() override { return box_; }
    void display() override
    {
        if (box_)
            box_->setChecked(runtime::valueToNumber(decl_.use.get()) != 0);
    }
    int accept() override
    {
        if (box_)
            decl_.use.set(std::int64_t(box_->isChecked() ? 1 : 0));
        return 0;
    }

private:
    QPointer<QCheckBox> box_;
    QObject context_;
};

// A list of plain rows: the first field of every row of its source.
class ListControl : public Control, public QObject {
public:
    // The list is also a QObject, so it can be the event filter and the receiver of its own
    // connections, which end when the control is destroyed.
    ListControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), list_(placed(new QListWidget(parent), decl, host))
    {
        list_->installEventFilter(this);
        QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int) {
            // filling_ is set while display or setChoice moves the current row in code, so only
            // the user's moves are reported as NewSelection.
            if (!filling_)
                host_.queueEvent(EVENT::NewSelection, number());
        });
        QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
            EventDetails details;
            // The left double-click code tells this Accepted apart from others the handler may
            // receive.
            details.keyCode = KeyCodes::MouseLeftDouble;
            host_.queueEvent(EVENT::Accepted, number(), details);
        });
        display();
    }
    QWidget* widget() override { return list_; }
    void display() override
    {
        if (!list_)
            return;
        filling_ = true;
        // The row is remembered before clear and restored only while it still exists. Current row
        // 7 with a source now holding 5 rows is not restored.
        const int row = list_->currentRow();
        list_->clear();
        // Only field 0 of each row is shown; the list's format is not used here. A null source
        // leaves the list empty.
        if (decl_.from)
            for (int i = 0; i < decl_.from->rowCount(); ++i)
                list_->addItem(qs(runtime::valueToText(decl_.from->field(i, 0))));
        if (row >= 0 && row < list_->count())
            list_->setCurrentRow(row);
        filling_ = false;
    }
    int accept() override { return 0; }
    // Counts from 1: current row 0 reads 1, and no current row (-1) reads 0.
    int choice() const override { return list_ ? list_->currentRow() + 1 : 0; }
    void setChoice(int row) override
    {
        if (!list_)
            return;
        filling_ = true;
        // Row 0 becomes -1, which clears the current row.
        list_->setCurrentRow(row - 1);
        filling_ = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses on the list itself are examined; everything else goes on to the list
        // unchanged.
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key without a runtime code is left to the list.
        const int code = keyCodeFromEvent(*key);
        if (code == 0)
            return false;
        const bool alert = std::find(decl_.alertKeys.begin(), decl_.alertKeys.end(), code) != decl_.alertKeys.end();
        // With AlertAllKeys, any printable typed character is reported, and keyChar is its UTF-16
        // code unit: typing "a" gives 97. Keys that are neither listed nor printable keep their
        // normal list behaviour.
        const bool typed = decl_.has(AlertAllKeys) && !key->text().isEmpty() && key->text().at(0).isPrint();
        if (!alert && !typed)
            return false;
        EventDetails details;
        details.keyCode = code;
        details.keyChar = typed ? int(key->text().at(0).unicode()) : 0;
        host_.queueEvent(EVENT::AlertKey, number(), details);
        // Returning true consumes the key, so the list neither moves nor searches for a key the
        // program has taken.
        return true;
    }

private:
    QPointer<QListWidget> list_;
    bool filling_ = false;
};

// A menu has no placement. Its enable state is kept on the menu's action in the bar, replacing the
// base version that would enable the QMenu widget itself.
class MenuControl : public Control {
public:
    MenuControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), menu_(new QMenu(qs(decl.text), parent))
    {
    }
    QWidget* widget() override { return menu_; }
    void display() override {}
    int accept() override { return 0; }
    void setEnabled(bool enabled) override
    {
        disabled_ = !enabled;
        if (menu_)
            menu_->menuAction()->setEnabled(enabled);
    }

private:
    QPointer<QMenu> menu_;
};

// Menu items and toolbar items are QActions with no widget. The Checked flag makes an item both
// checkable and checked, so an item declared without it cannot take a check mark. A toolbar item
// without text takes its tip as text.
class ActionControl : public Control {
public:
    ActionControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
        : Control(decl, host), action_(new QAction(qs(decl.text), parent))
    {
        if (!decl.icon.empty())
            action_->setIcon(iconFor(decl.icon));
        if (decl.kind == ControlKind::ToolbarItem && decl.text.empty())
            action_->setText(qs(decl.tip));
        action_->setCheckable(decl.has(Checked));
        action_->setChecked(decl.has(Checked));
        action_->setStatusTip(qs(decl.message));
        QObject::connect(action_, &QAction::triggered, &context_, [this] { host_.queueEvent(EVENT::Accepted, number()); });
    }
    QWidget* widget() override { return nullptr; }
    QAction* action() override { return action_; }
    void display() override {}
    int accept() override { return 0; }

private:
    QPointer<QAction> action_;
    QObject context_;
};

} // namespace

// Maps each kind to its basic class. Combo and Spin become one-line entries; DropList becomes a
// plain list.
std::unique_ptr<Control> createBasicControl(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    switch (decl.kind) {
    case ControlKind::Prompt:
    case ControlKind::String:
        return std::make_unique<PromptControl>(decl, host, parent);
    case ControlKind::Entry:
    case ControlKind::Combo:
    case ControlKind::Spin:
        return std::make_unique<EntryControl>(decl, host, parent);
    case ControlKind::Text:
        return std::make_unique<TextControl>(decl, host, parent);
    case ControlKind::Button:
        return std::make_unique<ButtonControl>(decl, host, parent);
    case ControlKind::Check:
        return std::make_unique<CheckControl>(decl, host, parent);
    case ControlKind::List:
    case ControlKind::DropList:
        return std::make_unique<ListControl>(decl, host, parent);
    case ControlKind::Menu:
        return std::make_unique<MenuControl>(decl, host, parent);
    case ControlKind::MenuItem:
    case ControlKind::ToolbarItem:
        return std::make_unique<ActionControl>(decl, host, parent);
    default:
        // Kinds without a basic version show their text, so a window declared
        // with them still opens.
        return std::make_unique<PromptControl>(decl, host, parent);
    }
}

} // namespace runtime::ui
