// Prompts, display strings, entries and multi-line texts.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>

#include <algorithm>

#include "runtime/text/pictures.h"
#include "runtime/ui/controls/kinds.h"
#include "runtime/ui/controls/standardcontrol.h"

namespace runtime::ui::controls {

namespace {

QString withoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

// A prompt keeps its declared size, and its text was measured in another
// font than the one it is shown in here: a line that would be cut at the
// right edge is drawn in a smaller size of its font instead, down to three
// quarters of it.
class FittingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = contentsRect();
        const QString shown = text();
        // As the label itself: "&" marks a hot key only where there is a buddy.
        const int flags = buddy() ? int(Qt::TextShowMnemonic) : 0;
        if (shown.contains(u'\n') || wordWrap()
            || QFontMetrics(font()).size(flags, shown).width() <= area.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QFont smaller = font();
        const bool inPoints = smaller.pointSizeF() > 0;
        const qreal full = inPoints ? smaller.pointSizeF() : qreal(smaller.pixelSize());
        for (qreal size = full; size >= full * 0.75; size -= full / 40) {
            if (inPoints)
                smaller.setPointSizeF(size);
            else
                smaller.setPixelSize(int(size));
            if (QFontMetrics(smaller).size(flags, shown).width() <= area.width())
                break;
        }
        QPainter painter(this);
        painter.setFont(smaller);
        const int align = int(QStyle::visualAlignment(layoutDirection(), alignment()));
        style()->drawItemText(&painter, area, align | flags, palette(), isEnabled(), shown, foregroundRole());
    }
};

class PromptControl : public StandardControl {
public:
    PromptControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        label_ = new FittingLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        if (decl.has(Centered))
            label_->setAlignment(Qt::AlignCenter);
        adopt(label_);
        display();
    }
    void display() override
    {
        // The hot key of a prompt moves the focus to the control it stands for.
        QWidget* buddy = nullptr;
        if (Control* next = host_.fieldAfter(number()))
            buddy = next->widget();
        label_->setBuddy(buddy);
        label_->setText(buddy ? captionText(decl_.text) : plainCaption(decl_.text));
    }
    int accept() override { return 0; }

private:
    QLabel* label_;
};

class StringControl : public StandardControl {
public:
    StringControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        label_ = new QLabel(parent);
        label_->setTextFormat(Qt::PlainText);
        if (decl.has(Centered))
            label_->setAlignment(Qt::AlignCenter);
        adopt(label_);
        display();
    }
    void display() override
    {
        label_->setText(decl_.use ? withoutTrailingBlanks(formattedValue()) : plainCaption(decl_.text));
    }
    int accept() override { return 0; }

private:
    QLabel* label_;
};

class EntryControl : public StandardControl {
public:
    EntryControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        edit_ = new QLineEdit(parent);
        if (auto picture = runtime::text::Picture::read(decl.picture); picture && picture->width() > 0)
            edit_->setMaxLength(picture->width());
        edit_->setReadOnly(decl.has(ReadOnly));
        if (decl.has(Password))
            edit_->setEchoMode(QLineEdit::Password);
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
        Quiet quiet(*this);
        shown_ = editableText();
        edit_->setText(shown_);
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
        const std::string typed = edit_->text().toStdString();
        if (decl_.has(Required) && edit_->text().trimmed().isEmpty())
            return RejectInvalidInput;
        if (decl_.picture.empty()) {
            decl_.use.set(typed);
        } else {
            auto value = runtime::text::parse(typed, decl_.picture);
            if (!value)
                return RejectInvalidInput;
            decl_.use.set(*value);
        }
        display();
        return 0;
    }

    bool inputPending() const override { return decl_.use && !edit_->isReadOnly() && edit_->text() != shown_; }

    runtime::Value property(Property id, int index) const override
    {
        if (id == Property::Text && !decl_.use)
            return edit_->text().toStdString();
        return StandardControl::property(id, index);
    }

protected:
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
        const QString shown = withoutTrailingBlanks(formattedValue());
        return decl_.use && !decl_.use.isText() ? shown.trimmed() : shown;
    }

    QLineEdit* edit_;
    QString shown_; // the text as last displayed
    bool returnPressed_ = false;
};

class TextControl : public StandardControl {
public:
    TextControl(const ControlDecl& decl, ControlHost& host, QWidget* parent) : StandardControl(decl, host, parent)
    {
        edit_ = new QPlainTextEdit(parent);
        edit_->setReadOnly(decl.has(ReadOnly));
        edit_->setTabChangesFocus(true);
        // A picture "@s<n>" limits the text to n characters, as the memo it
        // edits holds them: nothing typed is cut away silently on saving.
        if (auto picture = runtime::text::Picture::read(decl.picture); picture && picture->width() > 0) {
            maxLength_ = picture->width();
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
        if (edit_->toPlainText() != text)
            edit_->setPlainText(text);
        edit_->document()->setModified(false);
    }

    int accept() override
    {
        if (decl_.use)
            decl_.use.set(edit_->toPlainText().toStdString());
        edit_->document()->setModified(false);
        return 0;
    }

    bool inputPending() const override { return decl_.use && edit_->document()->isModified(); }

protected:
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
        const qsizetype characters = text.toUcs4().size();
        if (characters <= maxLength_)
            return;
        QTextCursor cursor = edit_->textCursor();
        const int excess = int(characters - maxLength_);
        int end = cursor.position();
        // Code points before the cursor, counted back from it.
        int start = end;
        for (int removed = 0; removed < excess && start > 0; ++removed) {
            --start;
            if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
                --start;
        }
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
