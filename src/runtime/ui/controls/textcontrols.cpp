// Prompts, display strings, entries and multi-line texts.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>

#include <algorithm>

#include "runtime/text/pictures.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"
#include "runtime/ui/fonts.h"

namespace runtime::ui::controls {

namespace {

// Removes only spaces (U+0020) at the end; leading blanks and trailing tabs stay. For example, "ab
// " gives "ab", and an all-blank text gives "".
QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// A prompt or display string keeps its declared size, and its text was
// measured in another font than the one it is shown in here: a line that
// would be cut at the right edge is drawn in a smaller size of its font.
class FittingLabel : public QLabel {
public:
    using QLabel::QLabel;

    // As the label itself: "&" marks a hot key only where there is a buddy.
    int textFlags() const { return buddy() ? int(Qt::TextShowMnemonic) : 0; }
    // Only a single unwrapped line can be shrunk to fit; wrapped or multi-line text always keeps
    // the label's own font.
    bool oneLine() const { return !text().contains(u'\n') && !wordWrap(); }
    // The same hot-key flags used for drawing are passed to fittingFont, so the width is measured
    // the way the text is actually drawn.
    QFont shownFont() const
    {
        return oneLine() ? fittingFont(font(), text(), contentsRect().width(), textFlags()) : font();
    }

protected:
    // When the text fits, Qt paints as usual. Otherwise the text is drawn here in the smaller
    // font, inside the contents rect. The alignment is mirrored for right-to-left layouts, and the
    // text is greyed through isEnabled.
    void paintEvent(QPaintEvent* event) override
    {
        const QFont shown = shownFont();
        if (shown == font()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(shown);
        const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
        style()->drawItemText(&painter, contentsRect(), align | textFlags(), palette(), isEnabled(), text(),
                              foregroundRole());
    }
};

// An empty label reports nothing. Otherwise it reports one entry, with the font actually drawn,
// not the declared one.
std::vector<ShownText> labelTexts(const FittingLabel& label)
{
    if (label.text().isEmpty())
        return {};
    return {{label.text(), label.shownFont(), label.contentsRect(), label.textFlags()}};
}

class PromptControl : public StandardControl {
public:
    PromptControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        // The label is created on the given parent. adopt then takes it over and places it.
        label_ = new FittingLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        if (decl.has(Centered))
            label_->setAlignment(Qt::AlignCenter);
        else if (decl.has(RightAligned))
            label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        adopt(label_);
        // display runs after adopt, so the first text is set on a label that is already placed and
        // styled.
        display();
    }
    void display() override
    {
        // The hot key of a prompt moves the focus to the control it stands for.
        QWidget* buddy = nullptr;
        // The buddy is whatever field the host names as following this control's number. Without
        // one, the label would show "&" literally, because textFlags gives no mnemonic flag, so
        // plainCaption strips the marks instead.
        if (Control* next = host_.fieldAfter(number()))
            buddy = next->widget();
        label_->setBuddy(buddy);
        label_->setText(buddy ? captionText(decl_.text) : plainCaption(decl_.text));
    }
    // A prompt holds no value, so accepting it always succeeds and changes nothing.
    int accept() override { return 0; }
    std::vector<ShownText> shownTexts() const override { return labelTexts(*label_); }

private:
    FittingLabel* label_;
};

class StringControl : public StandardControl {
public:
    StringControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        label_ = new FittingLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        if (decl.has(Centered))
            label_->setAlignment(Qt::AlignCenter);
        else if (decl.has(RightAligned))
            label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        adopt(label_);
        display();
    }
    void display() override
    {
        // With a variable, the label shows the value through its picture, minus trailing blanks.
        // Without one, it shows the declared text without hot-key marks.
        label_->setText(decl_.use ? withoutTrailingBlanks(formattedValue()) : plainCaption(decl_.text));
    }
    int accept() override { return 0; }
    std::vector<ShownText> shownTexts() const override { return labelTexts(*label_); }

private:
    FittingLabel* label_;
};

// Where a one-line entry draws its text: inside its frame and margins.
class EntryEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // The result is the contents rect less the text margins and two pixels on each side. For
    // example, a contents rect 100 pixels wide with no text margins gives 96.
    QRect textRoom() const
    {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        // The line edit keeps two pixels free on either side of its text.
        return contents.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    }
};

class EntryControl : public StandardControl {
public:
    EntryControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        edit_ = new EntryEdit(parent);
        // If the picture cannot be read or has width 0, Qt's default length limit stays.
        if (auto picture = runtime::text::Picture::read(decl.picture); picture && picture->width() > 0)
            edit_->setMaxLength(picture->width());
        edit_->setReadOnly(decl.has(ReadOnly));
        if (decl.has(RightAligned))
            edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (decl.has(Password))
            edit_->setEchoMode(QLineEdit::Password);
        // textEdited fires only for the user's edits, not for setText, so the upper-casing does
        // not call itself again. setText moves the cursor to the end and clears the modified flag,
        // so both are restored afterwards.
        QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
            if (!decl_.has(Upper))
                return;
            const QString upper = text.toUpper();
            if (upper != text) {
                const int cursor = edit_->cursorPosition();
                edit_->setText(upper);
                edit_->setCursorPosition(cursor);
                edit_->setModified(true);
            }
        });
        // Fires on Return and on focus loss. Accepted is queued only if the text changed or Return
        // was pressed, so tabbing through an untouched field queues nothing. Both flags are reset
        // either way.
        QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
            if (quiet())
                return;
            if (edit_->isModified() || returnPressed_)
                queue(EVENT::Accepted);
            edit_->setModified(false);
            returnPressed_ = false;
        });
        adopt(edit_);
        display();
    }

    void display() override
    {
        // Quiet keeps any editingFinished caused by the redisplay from being reported. Clearing
        // the modified flag afterwards means the program's value does not count as typed.
        Quiet quiet(*this);
        // shown_ is the reference that accept and inputPending compare the typed text against.
        shown_ = editableText();
        LineRedisplay(*edit_).show(shown_);
        edit_->setModified(false);
    }

    int accept() override
    {
        if (!decl_.use)
            return 0;
        // A text the user left as it was shown goes nowhere: a picture
        // narrower than the stored value shows it cut, and the cut must
        // never be written back.
        if (edit_->text() == shown_ && !decl_.has(Required))
            return 0;
        // Order matters here. The Required check comes before conversion, so a blank required
        // field is refused even when its shown text was also blank.
        const std::string typed = edit_->text().toStdString();
        if (decl_.has(Required) && edit_->text().trimmed().isEmpty())
            return RejectInvalidInput;
        // Without a picture, the text is stored as typed. With one, it is parsed through the
        // picture, and text that fails to parse is refused with the variable left unchanged.
        if (decl_.picture.empty()) {
            decl_.use.set(typed);
        } else {
            auto value = runtime::text::parse(typed, decl_.picture);
            if (!value)
                return RejectInvalidInput;
            decl_.use.set(*value);
        }
        // Redisplaying shows the stored value reformatted through its picture and updates shown_.
        display();
        return 0;
    }

    // True only for an entry bound to a variable, not read-only, whose text differs from what was
    // last displayed.
    bool inputPending() const override { return decl_.use && !edit_->isReadOnly() && edit_->text() != shown_; }

    runtime::Value property(Property id, int index) const override
    {
        // An entry without a variable answers Text with what is typed in it now. Every other case
        // goes to the common handling.
        if (id == Property::Text && !decl_.use)
            return edit_->text().toStdString();
        return StandardControl::property(id, index);
    }

    std::vector<ShownText> shownTexts() const override
    {
        // A password or other masked entry reports no text, and neither does an empty one.
        if (edit_->text().isEmpty() || edit_->echoMode() != QLineEdit::Normal)
            return {};
        return {{edit_->text(), edit_->font(), edit_->textRoom()}};
    }

protected:
    QLineEdit* typingLine() const override { return edit_; }
    // Return only sets a flag so that editingFinished accepts even an unchanged text. Returning
    // false lets the key go on to the line edit.
    bool keyPressed(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            returnPressed_ = true;
        return false;
    }

private:
    // Numbers and dates are edited without the blanks their picture aligns them with.
    QString editableText() const
    {
        // Non-text values are trimmed on both sides. For example, a number right-aligned as "
        // 12" is edited as "12". Text values keep their leading blanks.
        const QString shown = withoutTrailingBlanks(formattedValue());
        return decl_.use && !decl_.use.isText() ? shown.trimmed() : shown;
    }

    EntryEdit* edit_;
    QString shown_; // the text as last displayed
    bool returnPressed_ = false;
};

class TextControl : public StandardControl {
public:
    TextControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        edit_ = new QPlainTextEdit(parent);
        edit_->setReadOnly(decl.has(ReadOnly));
        // Tab then moves between controls instead of inserting a tab character.
        edit_->setTabChangesFocus(true);
        // A picture "@s<n>" limits the text to n characters, as the memo it
        // edits holds them: nothing typed is cut away silently on saving.
        if (auto picture = runtime::text::Picture::read(decl.picture); picture && picture->width() > 0) {
            maxLength_ = picture->width();
            // The length check is connected only when the picture gives a positive limit;
            // otherwise the text is unlimited.
            QObject::connect(edit_, &QPlainTextEdit::textChanged, edit_, [this] { keepWithinLength(); });
        }
        adopt(edit_);
        display();
    }

    void display() override
    {
        Quiet quiet(*this);
        const QString text = decl_.use ? QString::fromStdString(runtime::valueToText(decl_.use.get()))
                                       : QString::fromStdString(decl_.text);
        // The text is set only when it differs, so an unchanged redisplay keeps the cursor,
        // selection and undo history.
        if (edit_->toPlainText() != text)
            edit_->setPlainText(text);
        edit_->document()->setModified(false);
    }

    // A multi-line text is stored as it is, with no picture check, so accepting it always
    // succeeds.
    int accept() override
    {
        if (decl_.use)
            decl_.use.set(edit_->toPlainText().toStdString());
        edit_->document()->setModified(false);
        return 0;
    }

    bool inputPending() const override { return decl_.use && edit_->document()->isModified(); }

protected:
    // A plain-text edit has no editingFinished signal, so losing the focus with a modified
    // document queues Accepted. The flag is cleared first, so a second focus-out without typing
    // queues nothing. While dying_ is set, nothing is reported.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (dying_)
            return false;
        if (watched == edit_ && event->type() == QEvent::FocusOut && edit_->document()->isModified() && !quiet()) {
            edit_->document()->setModified(false);
            queue(EVENT::Accepted);
        }
        return StandardControl::eventFilter(watched, event);
    }

private:
    // Characters beyond the limit are taken back where they were typed or pasted.
    void keepWithinLength()
    {
        const QString text = edit_->toPlainText();
        // Counting UCS-4 code points makes a surrogate pair count as one character, as in the
        // limit.
        const qsizetype characters = text.toUcs4().size();
        if (characters <= maxLength_)
            return;
        QTextCursor cursor = edit_->textCursor();
        // The excess code points just before the cursor are removed, with each surrogate pair
        // stepped over as a unit. For example, with a limit of 5 and "fg" pasted at the end of
        // "abcde", the cursor is at 7, the excess is 2, and the span 5–7 is cut.
        const int excess = int(characters - maxLength_);
        int end = cursor.position();
        // Code points before the cursor, counted back from it.
        int start = end;
        for (int removed = 0; removed < excess && start > 0; ++removed) {
            --start;
            if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
                --start;
        }
        // With the cursor at 0 there is nothing before it, so the excess is cut from the end of
        // the text instead.
        if (start == end) { // nothing before the cursor: cut the end
            start = int(text.size());
            for (int removed = 0; removed < excess && start > 0; ++removed) {
                --start;
                if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
                    --start;
            }
            end = int(text.size());
        }
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        edit_->setTextCursor(cursor);
        QApplication::beep();
    }

    QPlainTextEdit* edit_;
    int maxLength_ = 0;
};

} // namespace

// Each factory builds one kind of control. Its constructor has already adopted, placed and
// displayed the widget.
Built makePrompt(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<PromptControl>(decl, host, parent);
}

Built makeString(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<StringControl>(decl, host, parent);
}

Built makeEntry(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<EntryControl>(decl, host, parent);
}

Built makeText(const ControlDecl& decl, ControlHost& host, QWidget* parent)
{
    return std::make_unique<TextControl>(decl, host, parent);
}

} // namespace runtime::ui::controls
