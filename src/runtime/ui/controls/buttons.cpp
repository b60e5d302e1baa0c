// Buttons, check boxes, option boxes and their radio buttons.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <vector>

#include "runtime/ui/controls/groupbox.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/icons.h"

namespace runtime::ui::controls {

namespace {

// Caption-less buttons get a 24-pixel icon and captioned ones a 16-pixel icon. When iconFor gives
// a null icon, the button shows none and keeps whatever icon size it had.
void setIconOf(QAbstractButton* button, const std::string& name, bool iconOnly)
{
    const QIcon icon = iconFor(name);
    button->setIcon(icon);
    if (!icon.isNull())
        button->setIconSize(iconOnly ? QSize(24, 24) : QSize(16, 16));
}

// The room a button, check box or radio button leaves its caption: its
// contents less the icon and the gap beside it.
QRect captionRoom(QRect contents, const QAbstractButton& button)
{
    // The caption starts 4 pixels past the icon. For example, contents starting at x 10 with a
    // 16-pixel icon leave the caption from x 30.
    if (!button.icon().isNull())
        contents.setLeft(contents.left() + button.iconSize().width() + 4);
    return contents;
}

// Captions are drawn in a smaller size of the button's font where they
// would not fit it otherwise.
template <class Base, QStyle::SubElement Contents, QStyle::ControlElement Element>
class FittingButton : public Base {
public:
    using Base::Base;

    // Asks the style for the contents rectangle of this kind of button, using the Contents element
    // given to the template. Push buttons are then narrowed by half the button margin on each side
    // (a margin of 6 takes 3 off each side), and captionRoom takes the icon off.
    QRect textRoom() const
    {
        QStyleOptionButton option;
        this->initStyleOption(&option);
        QRect contents = this->style()->subElementRect(Contents, &option, this);
        if constexpr (Element == QStyle::CE_PushButton) {
            // Not up to the frame: a caption touching it reads as cut.
            const int margin = this->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
            contents.adjust(margin, 0, -margin, 0);
        }
        return captionRoom(contents, *this);
    }
    QFont shownFont() const
    {
        // Measures with Qt::TextShowMnemonic, so an ampersand counts as an underline and not as a
        // drawn character, matching how paintEvent draws it.
        return fittingFont(this->font(), this->text(), textRoom().width(), Qt::TextShowMnemonic);
    }
    std::vector<ShownText> shownTexts() const
    {
        // An empty caption reports nothing. Otherwise this reports one entry: the caption with the
        // font and rectangle it is drawn in.
        if (this->text().isEmpty())
            return {};
        return {{this->text(), shownFont(), textRoom(), Qt::TextShowMnemonic}};
    }

protected:
    // An icon without a caption fills its button, up to the usual size.
    void resizeEvent(QResizeEvent* event) override
    {
        // The base handler runs first. For a caption-less icon, the side is the smaller dimension
        // less 8, kept within 12 to 24. A 40x30 button gives 22, a 20x20 button gives 12, and a
        // 100x60 button gives 24.
        Base::resizeEvent(event);
        if (this->text().isEmpty() && !this->icon().isNull()) {
            const int side = std::clamp(std::min(this->width(), this->height()) - 8, 12, 24);
            this->setIconSize(QSize(side, side));
        }
    }

    // Draws the whole control through the style, as the base class would. When the caption does
    // not fit, the smaller font goes both into the painter and into the option's font metrics, so
    // the style lays out the text by the size it draws it in.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        this->initStyleOption(&option);
        const QFont shown = shownFont();
        if (shown != this->font()) {
            painter.setFont(shown);
            option.fontMetrics = QFontMetrics(shown);
        }
        painter.drawControl(Element, option);
    }
};

using PushButton = FittingButton<QPushButton, QStyle::SE_PushButtonContents, QStyle::CE_PushButton>;
using CheckBox = FittingButton<QCheckBox, QStyle::SE_CheckBoxContents, QStyle::CE_CheckBox>;
using RadioButton = FittingButton<QRadioButton, QStyle::SE_RadioButtonContents, QStyle::CE_RadioButton>;

// A push button with no variable. A click queues EVENT::Accepted unless the control is quiet or
// disabled.
class ButtonControl : public StandardControl {
public:
    ButtonControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        button_ = new PushButton(captionText(decl.text), parent);
        button_->setDefault(decl.has(DefaultButton));
        // With auto-default off, only a button declared DefaultButton is the default; taking focus
        // does not make another push button the default.
        button_->setAutoDefault(false);
        button_->setFlat(decl.has(Flat));
        setIconOf(button_, decl.icon, decl.text.empty());
        // The button is the context object, so the connection ends when the widget is deleted.
        QObject::connect(button_, &QPushButton::clicked, button_, [this] {
            if (!quiet() && isEnabled())
                queue(EVENT::Accepted);
        });
        adopt(button_);
    }
    void display() override { button_->setText(captionText(decl_.text)); }
    // There is no variable to write, so accepting always succeeds.
    int accept() override { return 0; }
    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        StandardControl::setProperty(id, value, index);
        // Runs after the base handler, then applies the icon named in decl_.icon again, with the
        // icon-only size when the declaration has no text.
        if (id == Property::Icon)
            setIconOf(button_, decl_.icon, decl_.text.empty());
    }
    std::vector<ShownText> shownTexts() const override { return button_->shownTexts(); }

protected:
    // Enter presses the focused button, as Space does; outside a dialog the
    // button would leave Enter to its window.
    bool keyPressed(QKeyEvent* event) override
    {
        // Accepts only Return or Enter with no modifier other than the keypad flag, which the
        // keypad's Enter key carries. Shift+Enter and similar keys return false and go elsewhere.
        if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // click() emits clicked, so Enter takes the same path as a mouse press, including the
        // quiet and enabled checks.
        button_->click();
        return true;
    }

private:
    PushButton* button_;
};

// True when a variable holds "set": a number other than 0, or a text other than blank and "0".
bool isSet(const runtime::Value& value)
{
    // Text is set when any character is neither a space nor a zero. So "0 0" and "" are not set,
    // while "10" and "x" are. Numbers are set unless equal to 0.
    if (runtime::valueIsText(value)) {
        const std::string text = runtime::valueToText(value);
        return text.find_first_not_of(" 0") != std::string::npos;
    }
    return runtime::valueToNumber(value) != 0;
}

// A check box bound to decl_.use. display copies the variable into the check state, and accept
// writes it back as 1 or 0.
class CheckControl : public StandardControl {
public:
    CheckControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        box_ = new CheckBox(captionText(decl.text), parent);
        setIconOf(box_, decl.icon, false);
        QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
            if (!quiet())
                queue(EVENT::Accepted);
        });
        adopt(box_);
        // Shows the variable's state from the start.
        display();
    }
    void display() override
    {
        // Keeps the control's handlers from queuing events while display changes the widget.
        Quiet quiet(*this);
        box_->setText(captionText(decl_.text));
        if (decl_.use)
            box_->setChecked(isSet(decl_.use.get()));
    }
    int accept() override
    {
        // Writes the integer 1 or 0, whatever the variable held before.
        if (decl_.use)
            decl_.use.set(std::int64_t(box_->isChecked() ? 1 : 0));
        return 0;
    }
    void setProperty(Property id, const runtime::Value& value, int index) override
    {
        StandardControl::setProperty(id, value, index);
        if (id == Property::Icon)
            setIconOf(box_, decl_.icon, false);
    }
    std::vector<ShownText> shownTexts() const override { return box_->shownTexts(); }

private:
    CheckBox* box_;
};

class RadioControl;

// A group box whose radios belong to one exclusive QButtonGroup. Each RadioControl registers its
// button here, and the order of registration gives the positions from 1 that choice, setChoice and
// valueOf use.
class OptionControl : public StandardControl {
public:
    OptionControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        box_ = new FittingGroupBox(captionText(decl.text), parent);
        group_ = new QButtonGroup(box_);
        group_->setExclusive(true);
        // A click on any radio queues EVENT::Accepted for the option box, not for the radio.
        QObject::connect(group_, &QButtonGroup::buttonClicked, box_, [this](QAbstractButton*) {
            if (!quiet())
                queue(EVENT::Accepted);
        });
        adopt(box_);
    }
    ~OptionControl() override;

    void addRadio(RadioControl* radio, QRadioButton* button)
    {
        radios_.push_back({radio, button});
        group_->addButton(button);
        // Redisplays after each radio joins, so a radio that stands for the variable's current
        // value is checked as soon as it exists.
        display();
    }
    void removeRadio(RadioControl* radio)
    {
        // Removes the first entry for this control and does nothing for an unknown one. Later
        // radios move down one position, which changes their numbers and their default values.
        for (auto it = radios_.begin(); it != radios_.end(); ++it)
            if (it->control == radio) {
                group_->removeButton(it->button);
                radios_.erase(it);
                return;
            }
    }

    void display() override;
    int accept() override;
    std::vector<ShownText> shownTexts() const override { return box_->shownTexts(); }
    // Gives the position from 1 of the checked radio, or 0 when none is checked.
    int choice() const override
    {
        for (std::size_t i = 0; i < radios_.size(); ++i)
            if (radios_[i].button->isChecked())
                return int(i) + 1;
        return 0;
    }
    void setChoice(int row) override
    {
        Quiet quiet(*this);
        // Rows outside 1 to the radio count leave the current choice as it is.
        if (row >= 1 && row <= int(radios_.size()))
            radios_[row - 1].button->setChecked(true);
    }

private:
    struct Entry {
        RadioControl* control;
        QRadioButton* button;
    };
    // The value a radio gives its option box: its declared value, else its
    // caption for a text variable and its place (from 1) for a number.
    runtime::Value valueOf(std::size_t index) const;

    FittingGroupBox* box_;
    QButtonGroup* group_;
    std::vector<Entry> radios_;
};

// A radio that registers itself with the option box named by decl.parent. When host.control gives
// no OptionControl, dynamic_cast yields null and the radio stands alone.
class RadioControl : public StandardControl {
public:
    RadioControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        button_ = new RadioButton(captionText(decl.text), parent);
        adopt(button_);
        option_ = dynamic_cast<OptionControl*>(host.control(decl.parent));
        if (option_)
            option_->addRadio(this, button_);
    }
    ~RadioControl() override
    {
        if (option_)
            option_->removeRadio(this);
    }
    // button_ is null once its widget has been deleted, so display and shownTexts check it first.
    void display() override
    {
        if (button_)
            button_->setText(captionText(decl_.text));
    }
    int accept() override { return 0; }
    // Called by the option box's destructor, so that this radio's destructor does not call
    // removeRadio on a box that is gone.
    void detach() { option_ = nullptr; }
    std::vector<ShownText> shownTexts() const override
    {
        return button_ ? button_->shownTexts() : std::vector<ShownText>{};
    }

private:
    QPointer<RadioButton> button_;
    OptionControl* option_ = nullptr;
};

OptionControl::~OptionControl()
{
    // Radios may outlive their option box while a window is torn down.
    for (auto& radio : radios_)
        radio.control->detach();
}

// Suppose the option box has a number variable. A radio declaring value "3" gives 3, and a third
// radio with no value also gives 3. For a text variable, a radio with no value gives its caption
// through plainCaption.
runtime::Value OptionControl::valueOf(std::size_t index) const
{
    const ControlDecl& radio = radios_[index].control->decl();
    // The variable's kind, not the radio's, decides whether the value is text or a number.
    const bool text = decl_.use.isText();
    if (!radio.value.empty())
        return text ? runtime::Value(radio.value) : runtime::Value(runtime::valueToNumber(radio.value));
    if (text)
        return plainCaption(radio.text).toStdString();
    return std::int64_t(index + 1);
}

void OptionControl::display()
{
    Quiet quiet(*this);
    box_->setTitle(captionText(decl_.text));
    // With no variable only the title changes, and the checked radio stays as the user left it.
    if (!decl_.use)
        return;
    const runtime::Value current = decl_.use.get();
    const std::string currentText = runtime::valueToText(current);
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        const runtime::Value value = valueOf(i);
        // Text variables match exact text. Number variables match by numeric value, so a number
        // variable holding 2 matches the second radio when no radio declares a value.
        const bool same = decl_.use.isText() ? runtime::valueToText(value) == currentText
                                             : runtime::valueToNumber(value) == runtime::valueToNumber(current);
        if (same) {
            // The first matching radio wins, and the exclusive group unchecks the others.
            radios_[i].button->setChecked(true);
            return;
        }
    }
    // No radio stands for the value: none is chosen.
    group_->setExclusive(false);
    for (auto& radio : radios_)
        radio.button->setChecked(false);
    group_->setExclusive(true);
}

int OptionControl::accept()
{
    const int chosen = choice();
    // With no radio checked, the variable keeps its value.
    if (decl_.use && chosen > 0)
        decl_.use.set(valueOf(std::size_t(chosen - 1)));
    return 0;
}

} // namespace

// Each factory builds its control, which creates and adopts its widget in its constructor, and
// returns it as Built.
Built makeButton(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<ButtonControl>(decl, host, parent);
}

Built makeCheck(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<CheckControl>(decl, host, parent);
}

Built makeOption(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<OptionControl>(decl, host, parent);
}

Built makeRadio(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<RadioControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
