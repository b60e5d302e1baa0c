// Prompts, strings, entries and texts: pictures both ways, rejects, events,
// alert keys, tooltips and the status-bar message.

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"

using namespace runtime::ui;
using controls_test::RecordingHost;

namespace {

// Sends a key press and then its release with the same key, modifiers and text straight to the
// widget through sendEvent, so the widget receives them synchronously without being shown or
// focused.
void type(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Each character goes out with its uppercase code as the key and the character itself as the text,
// so "k" arrives as key K with text "k"; any uppercasing seen in the widget comes from the
// control, not from here.
void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        type(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// Every entry built here sits at {10, 10, 80, 12} and keeps the default flags, so callers set
// flags, tips and alert keys afterwards. The tests read the referenced variable after accept(), so
// it must outlive the control.
ControlDecl entryDecl(int number, runtime::VariableRef use, std::string picture)
{
    ControlDecl decl;
    decl.number = number;
    decl.kind = ControlKind::Entry;
    decl.at = {10, 10, 80, 12};
    decl.use = use;
    decl.picture = std::move(picture);
    return decl;
}

} // namespace

TEST(ControlsText, EntryShowsAndReadsThroughItsPicture)
{
    // Each case binds a variable holding stored, checks the shown text, puts typed into the edit,
    // and expects accept() to write read back into the variable.
    struct Case {
        const char* picture;
        runtime::Value stored;
        const char* shown;
        const char* typed;
        runtime::Value read;
    };
    // The date case pairs stored 4 with "01.01.1801" and typed "28.02.2026" with 82242, the same
    // pairs PromptStringAndText shows through a String control.
    const Case cases[] = {
        {"@s20", std::string("Müller"), "Müller", "Meier", std::string("Meier")},
        {"@n-6", std::int64_t(-42), "-42", "123", std::int64_t(123)},
        {"@D6.", std::int64_t(4), "01.01.1801", "28.02.2026", std::int64_t(82242)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        RecordingHost host;
        runtime::Value variable = c.stored;
        std::string text;
        std::int64_t number = 0;
        // The VariableRef is bound to a local string or a local int64, depending on the stored
        // value's type, so the check after accept() reads the matching local.
        const bool isText = runtime::valueIsText(c.stored);
        if (isText)
            text = runtime::valueToText(c.stored);
        else
            number = std::get<std::int64_t>(c.stored);
        runtime::VariableRef use = isText ? runtime::VariableRef(text) : runtime::VariableRef(number);
        Control& entry = host.add(entryDecl(3, use, c.picture));
        auto* edit = qobject_cast<QLineEdit*>(entry.widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        // setText changes only the widget; nothing reaches the variable until accept(), which
        // returns 0 when the text passes the picture.
        edit->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(entry.accept(), 0);
        if (isText)
            EXPECT_EQ(text, runtime::valueToText(c.read));
        else
            EXPECT_EQ(number, std::get<std::int64_t>(c.read));
    }
}

TEST(ControlsText, RejectedInputLeavesTheVariable)
{
    RecordingHost host;
    std::int64_t day = 4;
    Control& entry = host.add(entryDecl(3, day, "@D6."));
    auto* edit = qobject_cast<QLineEdit*>(entry.widget());
    // An impossible day, non-digits and month 13 are each rejected with RejectInvalidInput, and
    // the variable keeps 4 every time.
    for (const char* typed : {"31.02.2026", "abc", "12.13.2020"}) {
        edit->setText(typed);
        EXPECT_EQ(entry.accept(), RejectInvalidInput) << typed;
        EXPECT_EQ(day, 4) << typed;
    }
    std::string name = "x";
    ControlDecl required = entryDecl(4, name, "@s10");
    // With Required, text that is only blanks is rejected like invalid input, and the bound string
    // stays "x".
    required.flags = Required;
    Control& must = host.add(required);
    qobject_cast<QLineEdit*>(must.widget())->setText("   ");
    EXPECT_EQ(must.accept(), RejectInvalidInput);
    EXPECT_EQ(name, "x");
}

TEST(ControlsText, TypingReportsAcceptedOnceAndLimitsToThePicture)
{
    RecordingHost host;
    std::string name;
    ControlDecl decl = entryDecl(5, name, "@s5");
    decl.flags = Upper;
    Control& entry = host.add(decl);
    auto* edit = qobject_cast<QLineEdit*>(entry.widget());
    // The picture @s5 caps the line edit at five characters.
    EXPECT_EQ(edit->maxLength(), 5);
    // The lowercase text becomes "KIEL" in the edit because of the Upper flag.
    typeText(edit, "kiel");
    EXPECT_EQ(edit->text(), "KIEL");
    // Typing alone changes nothing the program sees.
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(name.empty());
    // Return reports Accepted exactly once, yet the variable is still written only by the accept()
    // call that follows.
    type(edit, Qt::Key_Return);
    ASSERT_EQ(host.eventsOf(EVENT::Accepted).size(), 1u);
    EXPECT_EQ(host.events[0].control, 5);
    EXPECT_EQ(entry.accept(), 0);
    EXPECT_EQ(name, "KIEL");
    // Displaying the variable again reports nothing.
    entry.display();
    EXPECT_EQ(host.events.size(), 1u);
}

TEST(ControlsText, AlertKeysArriveInsteadOfTheirAction)
{
    RecordingHost host;
    std::string name = "Alt";
    ControlDecl decl = entryDecl(6, name, "@s20");
    decl.alertKeys = {KeyCodes::HistoryKey};
    Control& entry = host.add(decl);
    auto* edit = qobject_cast<QLineEdit*>(entry.widget());
    // Ctrl with apostrophe is the HistoryKey listed in alertKeys, so it arrives as a single
    // AlertKey event carrying that key's code instead of acting in the edit.
    type(edit, Qt::Key_Apostrophe, Qt::ControlModifier, "'");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].event, EVENT::AlertKey);
    EXPECT_EQ(host.events[0].details.keyCode, 0x2DE);
    // The slot can be emptied and set again through the property.
    entry.setProperty(Property::Alert, std::int64_t(0), 1);
    type(edit, Qt::Key_Apostrophe, Qt::ControlModifier, "'");
    EXPECT_EQ(host.events.size(), 1u);
    // Putting F1 into the emptied slot makes plain F1 the alert key, reported with its own code.
    entry.setProperty(Property::Alert, std::int64_t(KeyCodes::F1), 1);
    type(edit, Qt::Key_F1);
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].details.keyCode, 0x70);
}

TEST(ControlsText, TooltipAndStatusMessage)
{
    struct Case {
        const char* tip;
        const char* message;
        const char* tooltip;
    };
    // A non-empty tip becomes the tooltip. An empty tip, or one starting with "~", falls back to
    // the status message as the tooltip. When both are empty there is no tooltip.
    const Case cases[] = {{"Suchbegriff [Name]", "Browsing Records", "Suchbegriff [Name]"},
                          {"", "Browsing Records", "Browsing Records"},
                          {"~versteckt", "Meldung", "Meldung"},
                          {"", "", ""}};
    RecordingHost host;
    // Numbers count up from 10, so every entry added to the shared host is distinct.
    int number = 10;
    for (const auto& c : cases) {
        std::string value;
        ControlDecl decl = entryDecl(number++, value, "@s10");
        decl.tip = c.tip;
        decl.message = c.message;
        Control& entry = host.add(decl);
        EXPECT_EQ(entry.widget()->toolTip().toStdString(), c.tooltip) << c.tip;
        // Events raised while adding the control are dropped, so the count below sees only the
        // focus.
        host.events.clear();
        // Focus from tabbing shows the message in the status bar and reports Selected once.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(entry.widget(), &in);
        EXPECT_EQ(host.status.toStdString(), c.message);
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].event, EVENT::Selected);
        // The window coming back to the front selects nothing.
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(entry.widget(), &back);
        EXPECT_EQ(host.events.size(), 1u);
        // Losing focus clears the status message again.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(entry.widget(), &out);
        EXPECT_TRUE(host.status.isEmpty());
    }
}

TEST(ControlsText, PromptStringAndText)
{
    RecordingHost host;
    ControlDecl prompt;
    prompt.number = 1;
    prompt.kind = ControlKind::Prompt;
    prompt.text = "&Name:";
    prompt.at = {5, 5, 40, 10};
    auto& label = *qobject_cast<QLabel*>(host.add(prompt).widget());
    EXPECT_EQ(label.text(), "Name:"); // no control to jump to yet

    std::int64_t day = 82242;
    ControlDecl string;
    string.number = 2;
    string.kind = ControlKind::String;
    string.use = day;
    string.picture = "@D6.";
    string.at = {50, 5, 50, 10};
    Control& shown = host.add(string);
    // @D6. shows the stored 82242 as "28.02.2026", and display() rereads the variable after it
    // changes to 4.
    EXPECT_EQ(qobject_cast<QLabel*>(shown.widget())->text(), "28.02.2026");
    day = 4;
    shown.display();
    EXPECT_EQ(qobject_cast<QLabel*>(shown.widget())->text(), "01.01.1801");
    // Once the control after it exists, the prompt's hot key leads there.
    host.control(1)->display();
    EXPECT_EQ(label.text(), "&Name:");
    EXPECT_EQ(label.buddy(), shown.widget());

    std::string notes = "Zeile 1\nZeile 2";
    ControlDecl text;
    text.number = 3;
    text.kind = ControlKind::Text;
    text.use = notes;
    text.at = {5, 20, 100, 40};
    Control& memo = host.add(text);
    auto* edit = qobject_cast<QPlainTextEdit*>(memo.widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "Zeile 1\nZeile 2");
    // Inserting text changes only the widget. Focus leaving by Tab reports Accepted, and accept()
    // then copies the text, X included, into notes.
    edit->setFocus();
    edit->insertPlainText("X");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(controls_test::eventNumbers(host.events), std::vector<int>{EVENT::Accepted});
    EXPECT_EQ(memo.accept(), 0);
    EXPECT_NE(notes.find('X'), std::string::npos);
}

// A picture narrower than the stored value shows it cut; accepting the entry
// without an edit (the accept-all pass of a save) must keep the whole value.
// Separate dark strokes along the middle row of a rendered label.
static int strokesAcross(QLabel& label)
{
    // Scans the middle row of the label's rendering. A pixel counts as ink when it is not
    // transparent and its gray level is below 160. Each change from no ink to ink starts a stroke,
    // so 25 separate "I"s give 25 strokes when the whole text shows.
    const QImage image = label.grab().toImage();
    const int row = image.height() / 2;
    int strokes = 0;
    bool inStroke = false;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, row);
        const bool ink = pixel.alpha() > 0 && qGray(pixel.rgb()) < 160;
        if (ink && !inStroke)
            ++strokes;
        inStroke = ink;
    }
    return strokes;
}

TEST(ControlsText, APromptTooNarrowForItsTextShowsItWholeInASmallerSize)
{
    RecordingHost host;
    ControlDecl prompt;
    prompt.number = 1;
    prompt.kind = ControlKind::Prompt;
    // The text holds 25 letters "I" separated by spaces, one stroke each.
    prompt.text = "I I I I I I I I I I I I I I I I I I I I I I I I I";
    prompt.at = {0, 0, 400, 12};
    auto& label = *qobject_cast<QLabel*>(host.add(prompt).widget());
    // Widths in the cases are fractions of this advance, measured at the label's own font.
    const int needed = QFontMetrics(label.font()).horizontalAdvance(label.text());
    const struct {
        double width; // of what the text needs at the label's font
        bool whole;
    } cases[] = {
        {1.2, true},
        {0.88, true}, // a smaller size of the font fits it
        {0.5, false}, // never below three quarters of the font: cut there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Only the width changes; the height stays that of the 12-unit prompt.
        label.resize(int(needed * c.width), label.height());
        const int strokes = strokesAcross(label);
        if (c.whole) {
            EXPECT_EQ(strokes, 25);
        } else {
            EXPECT_GT(strokes, 12);
            EXPECT_LT(strokes, 25);
        }
    }
}

TEST(ControlsText, AnUneditedNarrowEntryKeepsTheLongerStoredValue)
{
    RecordingHost host;
    // The picture @s20 shows just the first 20 of the 30 characters.
    std::string name = "Müller-Lüdenscheidt-Überlang30"; // 30 characters
    Control& entry = host.add(entryDecl(3, name, "@s20"));
    auto* edit = qobject_cast<QLineEdit*>(entry.widget());
    EXPECT_EQ(edit->text(), "Müller-Lüdenscheidt-");
    // An unedited entry keeps the full 30-character value through accept().
    EXPECT_EQ(entry.accept(), 0);
    EXPECT_EQ(name, "Müller-Lüdenscheidt-Überlang30");
    // What the user typed is taken, also when it is the shown text again.
    edit->setText("Meier");
    EXPECT_EQ(entry.accept(), 0);
    EXPECT_EQ(name, "Meier");
    // Text set by the user is taken even when it equals the cut display, so the variable shrinks
    // to 20 characters.
    edit->setText("Müller-Lüdenscheidt-");
    EXPECT_EQ(entry.accept(), 0);
    EXPECT_EQ(name, "Müller-Lüdenscheidt-");
}

// A text box whose picture gives the memo's size takes no more characters
// than the memo holds, however they come in; umlauts count one each.
TEST(ControlsText, ATextBoxTakesNoMoreThanItsMemoHolds)
{
    RecordingHost host;
    std::string notes = "äbc";
    ControlDecl decl;
    decl.number = 4;
    decl.kind = ControlKind::Text;
    decl.use = notes;
    decl.picture = "@s10";
    decl.at = {5, 20, 100, 40};
    Control& memo = host.add(decl);
    auto* edit = qobject_cast<QPlainTextEdit*>(memo.widget());
    // The cursor moves to the end of "äbc" before the insert. Of the 13 letters inserted, only 7
    // fit, giving 10 characters in all.
    QTextCursor end = edit->textCursor();
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    edit->insertPlainText("defghijklmnop");
    EXPECT_EQ(edit->toPlainText(), "äbcdefghij");
    // Pasted in the middle, the excess is what was pasted last.
    QTextCursor middle = edit->textCursor();
    // Position 1 lies after "ä". With the memo already full, inserting "XY" there leaves the text
    // unchanged.
    middle.setPosition(1);
    edit->setTextCursor(middle);
    edit->insertPlainText("XY");
    EXPECT_EQ(edit->toPlainText(), "äbcdefghij");
    EXPECT_EQ(memo.accept(), 0);
    EXPECT_EQ(notes, "äbcdefghij");
    // Without a picture a text box takes any length.
    std::string free;
    // The same declaration is reused with a new number, a fresh variable and no picture.
    decl.number = 5;
    decl.use = free;
    decl.picture.clear();
    Control& unlimited = host.add(decl);
    // All 300 characters are kept and reach the variable through accept().
    qobject_cast<QPlainTextEdit*>(unlimited.widget())->insertPlainText(QString(300, u'x'));
    EXPECT_EQ(unlimited.accept(), 0);
    EXPECT_EQ(free.size(), 300u);
}
