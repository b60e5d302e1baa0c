// What the user does to a window's controls reaches the window procedure
// through ACCEPT: typed characters of a list, the mouse over a region, a drag
// from one control onto another, tooltips and message texts, and the
// window's own position.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "runtime/ui/controls/dragdrop.h"
#include "runtime/ui/keycodes.h"
#include "runtime_fixture.h"

namespace runtime_test {
namespace {

using controls_test::TableSource;

// Control numbers, also used as FIELD() values and as keys for window->control(). They run from 1
// to 6 in the order decl() adds the controls.
enum : int { ListNo = 1, RegionNo, BoxNo, NameNo, CityNo, SaveNo };

// One record for each event the window procedure keeps. It is filled on the procedure's thread
// from EVENT(), FIELD(), KeyCode(), the event details and MouseX()/MouseY(), then read by the test
// after runUntil or settle.
struct Taken {
    int event = 0;
    int field = 0;
    int keyCode = 0;
    int keyChar = 0;
    int mouseX = 0;
    int mouseY = 0;
    // Only a Drop event fills this, with dropText(). Every other event leaves it empty.
    std::string dropped;
};

class WindowInput : public RuntimeTest {
protected:
    // The list's two rows. The Drag handler reads rows[choice - 1], so choice 1 names "Anna" as
    // the dragged text.
    TableSource rows{{{std::string("Anna")}, {std::string("Ben")}}};
    std::string name = "Meier";
    std::string city;
    // Tests clear this before each action, so size checks count only the events that action
    // caused.
    std::vector<Taken> taken;
    // Set by SetUp. If SetUp's ASSERT_NE fails, gtest skips the test body, so test bodies can
    // dereference it without a check.
    Window* window = nullptr;

    // Builds a 260×160 window with PageDown as its one declared alert key, and six controls
    // numbered as in the enum.
    WindowDecl decl()
    {
        WindowDecl w;
        w.label = "INPUT";
        w.title = "Eingaben";
        w.at = {Default, Default, 260, 160};
        w.alertKeys = {KeyCodes::PageDown};
        // Appends a copy and returns a reference to the vector's last element. Each returned
        // reference is fully used before the next add, because a later push_back may reallocate
        // and leave it dangling.
        auto add = [&](int number, ControlKind kind, DialogRect at) -> ControlDecl& {
            ControlDecl c;
            c.number = number;
            c.kind = kind;
            c.at = at;
            w.controls.push_back(c);
            return w.controls.back();
        };
        ControlDecl& list = add(ListNo, ControlKind::List, {4, 4, 100, 80});
        list.format = "90L(1)|M~Name~@s20@";
        list.from = &rows;
        // AlertAllKeys makes every key typed in the list arrive as an AlertKey event for ListNo,
        // which the typing test depends on.
        list.flags = AlertAllKeys;
        // This id matches the second entry of the box's dropIds. The Save button declares no drop
        // ids, so a drag onto it yields no Drop.
        list.dragId = "FromNameList";
        add(RegionNo, ControlKind::Region, {110, 4, 60, 40});
        ControlDecl& box = add(BoxNo, ControlKind::Box, {180, 4, 70, 40});
        box.dropIds = {"FromTelList", "FromNameList"};
        ControlDecl& entry = add(NameNo, ControlKind::Entry, {110, 60, 80, 12});
        entry.picture = "@s20";
        entry.use = name;
        entry.tip = "Name";
        entry.message = "Name eingeben";
        ControlDecl& other = add(CityNo, ControlKind::Entry, {110, 80, 80, 12});
        other.picture = "@s20";
        other.use = city;
        // A tip starting with ~ gives way to the message text, so this entry's tooltip becomes
        // "Ort eingeben".
        other.tip = "~Ort";
        other.message = "Ort eingeben";
        ControlDecl& button = add(SaveNo, ControlKind::Button, {110, 100, 40, 14});
        button.text = "Speichern";
        return w;
    }

    void SetUp() override
    {
        // The procedure runs on the driver's thread until accept() returns false. Test bodies act
        // on widgets from the test thread and observe only what lands in taken.
        driver.start([this] {
            Window w(decl());
            w.open();
            while (w.accept()) {
                // OpenWindow is skipped so the first recorded event is the one a test caused. The
                // mouse test reads taken[0] without clearing first.
                if (!interesting(w.event()) || w.event() == EVENT::OpenWindow)
                    continue;
                // The source names what is dragged; the target reads it on the drop.
                if (w.event() == EVENT::Drag && w.choice(ListNo) > 0)
                    setDropText(runtime::valueToText(rows.rows[w.choice(ListNo) - 1][0]));
                // keyChar comes from the event details, not from KeyCode(), so a typed character
                // and its key are recorded separately.
                taken.push_back({EVENT(), FIELD(), KeyCode(), w.details().keyChar, MouseX(), MouseY(),
                                 w.event() == EVENT::Drop ? dropText() : std::string()});
            }
        });
        // Blocks until a window labelled INPUT exists. A null result is caught by the assertion
        // below.
        window = driver.waitForWindow("INPUT");
        ASSERT_NE(window, nullptr);
    }
};

// The keyChar is the character itself, and keyCode is the key plus Shift for a capital. For
// example, "b" gives code 0x42 and 'b', while "B" gives Shift|0x42 and 'B'.
TEST_F(WindowInput, EveryCharacterTypedInAListArrivesAsAnAlertKeyWithTheCharacter)
{
    struct Case {
        const char* what;
        QString typed;
        int keyCode;
        int keyChar;
    };
    const Case cases[] = {
        {"small letter", "b", 0x42, 'b'},
        {"capital letter", "B", KeyCodes::Shift | 0x42, 'B'},
        {"digit", "5", 0x35, '5'},
        {"blank", " ", KeyCodes::Space, ' '},
        {"umlaut on its German key", QString::fromUtf8("ü"), 0xBA, 0xFC},
        {"capital umlaut", QString::fromUtf8("Ü"), KeyCodes::Shift | 0xBA, 0xDC},
        {"sharp s", QString::fromUtf8("ß"), 0xDB, 0xDF},
    };
    for (const Case& c : cases) {
        taken.clear();
        driver.typeKeys(*window, ListNo, c.typed);
        // runUntil waits for the procedure thread to record something. The size check right after
        // proves that one character yields exactly one event.
        ASSERT_TRUE(driver.runUntil([&] { return !taken.empty(); })) << c.what;
        ASSERT_EQ(taken.size(), 1u) << c.what;
        EXPECT_EQ(taken[0].event, EVENT::AlertKey) << c.what;
        EXPECT_EQ(taken[0].field, ListNo) << c.what;
        EXPECT_EQ(taken[0].keyChar, c.keyChar) << c.what;
        EXPECT_EQ(taken[0].keyCode, c.keyCode) << c.what;
    }

    // Backspace is reported with its character; a control key types nothing.
    taken.clear();
    // Backspace is expected as one AlertKey with keyChar 8. The Ctrl+B that follows must add
    // nothing, which is why the size stays 1 after settle.
    driver.pressKey(*window, ListNo, KeyCodes::Backspace);
    driver.pressKey(*window, ListNo, KeyCodes::Ctrl | 0x42);
    // settle rather than runUntil, because the test checks that a second event never comes.
    driver.settle();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].event, EVENT::AlertKey);
    EXPECT_EQ(taken[0].keyCode, KeyCodes::Backspace);
    EXPECT_EQ(taken[0].keyChar, 8);
}

TEST_F(WindowInput, MouseOverARegionGivesDialogUnitsOfTheWindowAndTheButton)
{
    // 7 and 9 units into the region, which stands at 110, 4.
    const QPoint at = window->toPixels({117, 13, 0, 0}).topLeft();
    // The point is the pixel form of dialog position 117,13, which is 110+7 and 4+9. The procedure
    // must report it back as 117,13, so the conversion has to round-trip.
    driver.releaseMouse(*window, RegionNo, at, Qt::RightButton);
    ASSERT_TRUE(driver.runUntil([&] { return !taken.empty(); }));
    EXPECT_EQ(taken[0].event, EVENT::MouseUp);
    EXPECT_EQ(taken[0].field, RegionNo);
    EXPECT_EQ(taken[0].keyCode, KeyCodes::MouseRight);
    EXPECT_EQ(QPoint(taken[0].mouseX, taken[0].mouseY), QPoint(117, 13));
}

TEST_F(WindowInput, TheWindowsAlertKeysArriveForTheWindowWhereverTheFocusIs)
{
    // One key declared, one added while the window is open.
    window->setProperty(0, Property::Alert, std::int64_t(KeyCodes::Ctrl | KeyCodes::PageDown));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Alert, 1)), KeyCodes::PageDown);
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Alert, 2)), KeyCodes::Ctrl | KeyCodes::PageDown);
    const struct {
        const char* what;
        int control;
        int code;
        bool alerted;
    } cases[] = {
        {"in an entry", NameNo, KeyCodes::PageDown, true},
        {"in a list that alerts typed keys", ListNo, KeyCodes::PageDown, true},
        {"on a button", SaveNo, KeyCodes::Ctrl | KeyCodes::PageDown, true},
        {"a key the window does not take", NameNo, KeyCodes::PageUp, false},
        {"a typed letter in the list stays the list's", ListNo, 0x42, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        taken.clear();
        // settle, not runUntil, because the not-alerted cases expect no window alert at all.
        driver.pressKey(*window, c.control, c.code);
        driver.settle();
        std::vector<Taken> alerts;
        // Only field 0 counts as the window's alert. The list, with AlertAllKeys, also reports
        // keys as its own AlertKey with field ListNo.
        for (const Taken& t : taken)
            if (t.event == EVENT::AlertKey && t.field == 0)
                alerts.push_back(t);
        if (c.alerted) {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].keyCode, c.code);
        } else {
            EXPECT_TRUE(alerts.empty());
        }
    }
    // The letter still reached the list as its own alert key.
    ASSERT_FALSE(taken.empty());
    // taken holds the last case's events: the typed letter in the list.
    EXPECT_EQ(taken.back().field, ListNo);
}

TEST_F(WindowInput, DraggingAListRowOntoABoxDeliversDragThenDrop)
{
    // Only a Drop ends the wait. NewSelection events that the drag may cause are filtered out
    // before the order is compared.
    driver.drag(*window, ListNo, BoxNo);
    ASSERT_TRUE(driver.runUntil([&] { return !taken.empty() && taken.back().event == EVENT::Drop; }));
    std::vector<SeenEvent> events;
    for (const Taken& t : taken)
        if (t.event != EVENT::NewSelection)
            events.push_back({t.event, t.field});
    EXPECT_EQ(events, (std::vector<SeenEvent>{{EVENT::Drag, ListNo}, {EVENT::Drop, BoxNo}}));
    // "Anna" shows the list's choice was 1 when Drag was taken, so setDropText got rows[0].
    EXPECT_EQ(taken.back().dropped, "Anna") << "the target reads what the source set on EVENT:Drag";

    // A control without a matching drop id takes nothing.
    taken.clear();
    // settle then scan every event, because the pass condition is that no Drop appears at all.
    driver.drag(*window, ListNo, SaveNo);
    driver.settle();
    for (const Taken& t : taken)
        EXPECT_NE(t.event, EVENT::Drop);
}

TEST_F(WindowInput, TooltipsComeFromTheTipOrTheMessageText)
{
    EXPECT_EQ(window->control(NameNo)->widget()->toolTip(), "Name");
    EXPECT_EQ(window->control(CityNo)->widget()->toolTip(), "Ort eingeben") << "a tip starting with ~ gives way";
    // The button has neither a tip nor a message, so its tooltip is empty until Property::Tip sets
    // one at run time.
    EXPECT_EQ(window->control(SaveNo)->widget()->toolTip(), "");
    window->setProperty(SaveNo, Property::Tip, std::string("Datensatz speichern"));
    EXPECT_EQ(window->control(SaveNo)->widget()->toolTip(), "Datensatz speichern");
}

TEST_F(WindowInput, PositionReadBackIsThePositionSet)
{
    struct Case {
        Property id;
        int value;
    };
    // The cases include a zero X, and each is read back after settle(5) gives the window system
    // time to move the frame.
    const Case cases[] = {{Property::X, 120}, {Property::Y, 90}, {Property::X, 0}, {Property::Y, 333}};
    for (const Case& c : cases) {
        window->setProperty(0, c.id, std::int64_t(c.value));
        driver.settle(5);
        EXPECT_EQ(runtime::valueToNumber(window->property(0, c.id)), c.value) << int(c.id);
    }
    // Saving and restoring the placement again and again leaves the window where it is.
    window->setProperty(0, Property::X, std::int64_t(200));
    window->setProperty(0, Property::Y, std::int64_t(150));
    // Reading X and Y and setting the same values again three times must not move the window. Any
    // difference between what is read and what is set would add up with each cycle.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const auto x = window->property(0, Property::X);
        const auto y = window->property(0, Property::Y);
        window->setProperty(0, Property::X, x);
        window->setProperty(0, Property::Y, y);
        driver.settle(5);
    }
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::X)), 200);
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Y)), 150);
    // The set X and Y are the frame's top-left in pixels, not the client area's.
    EXPECT_EQ(window->topLevel()->frameGeometry().topLeft(), QPoint(200, 150)) << "the frame stands where it was put";
}

TEST_F(RuntimeTest, PresskeyTypesIntoTheSelectedControlWhereverTheFocusIs)
{
    // The window system moves the focus when it gets round to it (offscreen
    // and under a window manager alike); the key must not follow it.
    std::string name = "Schulze";
    // Entry 5 is bound to "Schulze". Pressing button 1 makes the procedure select it and press
    // KeyA+1, then Shift with KeyA+2.
    WindowDecl decl = buttonWindow("KEYS", 1);
    ControlDecl entry;
    entry.number = 5;
    entry.kind = ControlKind::Entry;
    entry.picture = "@s20";
    entry.use = name;
    entry.at = {4, 4, 80, 12};
    decl.controls.push_back(entry);
    driver.start([&] {
        Window window(decl);
        window.open();
        while (window.accept())
            if (EVENT() == EVENT::Accepted && FIELD() == 1) {
                window.select(5);
                PRESSKEY(KeyCodes::KeyA + 1);
                PRESSKEY(KeyCodes::Shift | (KeyCodes::KeyA + 2));
            }
    });
    Window* window = driver.waitForWindow("KEYS");
    ASSERT_NE(window, nullptr);

    // A second window is made active and its edit focused, so keys that followed the focus would
    // land in otherEdit instead of entry 5.
    QWidget elsewhere;
    auto* otherEdit = new QLineEdit(&elsewhere);
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    otherEdit->setFocus();
    driver.press(*window, 1);
    auto* edit = qobject_cast<QLineEdit*>(window->control(5)->widget());
    ASSERT_NE(edit, nullptr);
    // 9 characters are "Schulze" (7) plus the two pressed keys, giving "SchulzebC": lower-case b,
    // then capital C because of Shift.
    ASSERT_TRUE(driver.runUntil([&] { return edit->text().size() == 9; })) << edit->text().toStdString();
    EXPECT_EQ(edit->text(), "SchulzebC");
    EXPECT_EQ(otherEdit->text(), "");
}

TEST_F(WindowInput, WindowPropertiesTakeEffectAndReadBack)
{
    QWidget* top = window->topLevel();
    QWidget* content = window->widget();

    window->setProperty(0, Property::Title, std::string("Adressen bearbeiten"));
    EXPECT_EQ(top->windowTitle(), "Adressen bearbeiten");
    EXPECT_EQ(runtime::valueToText(window->property(0, Property::Title)), "Adressen bearbeiten");

    // Cursor 1 shows Qt::WaitCursor on the top-level widget and reads back as 1. Setting 0 reads
    // back as 0.
    window->setProperty(0, Property::Cursor, std::int64_t(1));
    EXPECT_EQ(top->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Cursor)), 1);
    window->setProperty(0, Property::Cursor, std::int64_t(0));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Cursor)), 0);

    // The minimum is given in dialog units and applied to the content widget in pixels, through
    // the same toPixels conversion.
    window->setProperty(0, Property::MinWidth, std::int64_t(100));
    window->setProperty(0, Property::MinHeight, std::int64_t(60));
    EXPECT_EQ(content->minimumSize(), window->toPixels({0, 0, 100, 60}).size());
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::MinWidth)), 100);

    // Not resizable: the window keeps the size it has; resizable again: only the minimum holds.
    const QSize size = content->size();
    // Not resizable pins both minimum and maximum to the content's current size.
    window->setProperty(0, Property::Resize, std::int64_t(0));
    EXPECT_EQ(content->minimumSize(), size);
    EXPECT_EQ(content->maximumSize(), size);
    // Resizable again restores the declared 100×60 minimum and an unlimited maximum, so the
    // minimum survives the round trip.
    window->setProperty(0, Property::Resize, std::int64_t(1));
    EXPECT_EQ(content->minimumSize(), window->toPixels({0, 0, 100, 60}).size());
    EXPECT_EQ(content->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    window->setProperty(0, Property::Maximize, std::int64_t(1));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Maximize)), 1);
    window->setProperty(0, Property::Maximize, std::int64_t(0));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Maximize)), 0);
    window->setProperty(0, Property::Iconize, std::int64_t(1));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Iconize)), 1);
    window->setProperty(0, Property::Iconize, std::int64_t(0));
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Iconize)), 0);

    // Only checks that a handle exists, not what it is.
    EXPECT_NE(runtime::valueToNumber(window->property(0, Property::Handle)), 0);
}

TEST_F(RuntimeTest, AButtonDisabledBeforeItsEventIsTakenNeverActs)
{
    // The click was queued while the button was enabled; by the time ACCEPT
    // takes it the button is disabled, so it must not act.
    std::vector<SeenEvent> seen;
    driver.start([&] {
        Window window(buttonWindow("LATE", 2));
        window.open();
        while (window.accept()) {
            if (EVENT() == EVENT::OpenWindow) {
                // Both clicks are queued in the same OpenWindow turn, with button 1 disabled
                // between them. ACCEPT takes both only after the disable, so only field 2 may act.
                POST(EVENT::Accepted, 1);
                window.disable(1);
                POST(EVENT::Accepted, 2);
            } else if (EVENT() == EVENT::Accepted) {
                seen.push_back({EVENT(), FIELD()});
            }
        }
    });
    Window* window = driver.waitForWindow("LATE");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(driver.runUntil([&] { return !seen.empty(); }));
    // The user's click on the disabled button is dropped as well.
    qobject_cast<QAbstractButton*>(window->control(1)->widget())->click();
    driver.press(*window, 1);
    driver.settle();
    // Exactly one event: neither the queued click nor the two later ones on button 1 got through.
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{EVENT::Accepted, 2}}));
}

TEST_F(RuntimeTest, ADeclaredPositionIsTheFramesPosition)
{
    WindowDecl decl = buttonWindow("PLACED", 1);
    // The position is in dialog units. The check converts it with toPixels and compares it with
    // the X and Y properties.
    decl.at = {30, 20, 160, 80};
    bool opened = false;
    driver.start([&] {
        Window window(decl);
        window.open();
        // Set on the procedure's thread once open() returns, so the test can use driver.window()
        // without waiting for a label.
        opened = true;
        while (window.accept()) {
        }
    });
    ASSERT_TRUE(driver.runUntil([&] { return opened; }));
    Window* window = driver.window("PLACED");
    driver.settle(5);
    const QPoint declared = window->toPixels(decl.at).topLeft();
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::X)), declared.x());
    EXPECT_EQ(runtime::valueToNumber(window->property(0, Property::Y)), declared.y());
}

WindowDecl frameWithStatusBar()
{
    WindowDecl decl;
    decl.label = "FRAME";
    decl.kind = WindowKind::Frame;
    decl.title = "Rahmen";
    decl.at = {Default, Default, 400, 260};
    // Two status zones, read by the tests as statusText(1) and statusText(2).
    decl.statusZones = {-1, 80};
    return decl;
}

TEST_F(RuntimeTest, AChildsMessageTextShowsInTheFramesStatusBarAndItsPositionReadsBack)
{
    std::string name;
    Scheduler::instance().startFirst([&] {
        Window frame(frameWithStatusBar());
        frame.open();
        while (frame.accept()) {
        }
    });
    Window* frame = driver.waitForWindow("FRAME");
    ASSERT_NE(frame, nullptr);
    // The MDI child runs on a thread of its own and holds entry 5, group 6 and entry 7 inside the
    // group. Each entry carries its own message text.
    driver.start([&] {
        WindowDecl decl = buttonWindow("CHILD", 1, WindowKind::MdiChild);
        ControlDecl entry;
        entry.number = 5;
        entry.kind = ControlKind::Entry;
        entry.picture = "@s20";
        entry.use = name;
        entry.message = "Name eingeben";
        entry.at = {4, 4, 80, 12};
        decl.controls.push_back(entry);
        // A field inside a group shows its own text, not the group's.
        ControlDecl group;
        group.number = 6;
        group.kind = ControlKind::Group;
        group.text = "Anschrift";
        group.at = {90, 0, 66, 40};
        decl.controls.push_back(group);
        // Copied from entry, so it keeps the same picture and use, then gets its own number,
        // parent and message.
        ControlDecl town = entry;
        town.number = 7;
        town.parent = 6;
        town.message = "Ort eingeben";
        town.at = {94, 14, 58, 12};
        decl.controls.push_back(town);
        Window child(decl);
        child.open();
        while (child.accept()) {
        }
    });
    Window* child = driver.waitForWindow("CHILD");
    ASSERT_NE(child, nullptr);
    // The frame must be the active window for the focus changes below to take effect and to update
    // its status bar.
    QApplication::setActiveWindow(frame->topLevel());
    child->control(5)->widget()->setFocus();
    // Focus on entry 5 shows its message in zone 1 and leaves zone 2 empty.
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(1) == "Name eingeben"; }));
    EXPECT_EQ(frame->statusText(2), "");
    // The field inside the group shows "Ort eingeben", not the group's text.
    child->control(7)->widget()->setFocus();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(1) == "Ort eingeben"; })) << frame->statusText(1).toStdString();
    child->control(1)->widget()->setFocus();
    ASSERT_TRUE(driver.runUntil([&] { return frame->statusText(1).isEmpty(); }))
        << "a control without a message text clears the zone";

    // A child's position is its place in the frame's client area, read back as set.
    child->setProperty(0, Property::X, std::int64_t(30));
    child->setProperty(0, Property::Y, std::int64_t(20));
    EXPECT_EQ(runtime::valueToNumber(child->property(0, Property::X)), 30);
    EXPECT_EQ(runtime::valueToNumber(child->property(0, Property::Y)), 20);
    EXPECT_EQ(child->topLevel()->pos(), QPoint(30, 20));
}

// Dragging the corner of a child window's frame, as a person does: a window
// that may be resized grows, one that may not keeps its size (and so saves
// its own size, not the dragged one), also after it was minimised.
TEST_F(RuntimeTest, DraggingAChildWindowsCornerResizesItOnlyWhenItMayBeResized)
{
    Scheduler::instance().startFirst([&] {
        Window frame(frameWithStatusBar());
        frame.open();
        while (frame.accept()) {
        }
    });
    ASSERT_NE(driver.waitForWindow("FRAME"), nullptr);

    // The fixed window runs first, then the resizable one. Each pass waits for its child to end
    // before the next starts.
    for (const bool resizable : {false, true}) {
        SCOPED_TRACE(resizable ? "resizable" : "not resizable");
        const std::string label = resizable ? "GROWS" : "FIXED";
        bool ended = false;
        // label and resizable are copied in, but ended is captured by reference. That is only
        // valid because the pass waits for ended before leaving its scope.
        driver.start([&, label, resizable] {
            WindowDecl decl = buttonWindow(label, 1, WindowKind::MdiChild);
            decl.resizable = resizable;
            Window child(decl);
            child.open();
            while (child.accept()) {
            }
            ended = true;
        });
        Window* child = driver.waitForWindow(label);
        ASSERT_NE(child, nullptr);
        // An MdiChild's top level is its QMdiSubWindow, which the mouse events are sent to.
        auto* sub = qobject_cast<QMdiSubWindow*>(child->topLevel());
        ASSERT_NE(sub, nullptr);
        driver.settle(5);
        const QSize before = sub->size();
        const std::int64_t widthBefore = runtime::valueToNumber(child->property(0, Property::Width));

        // Sent straight to the frame: the drag is the frame's own, as the
        // window system's mouse would reach it.
        auto mouse = [sub](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            // The event is sent synchronously with both local and global positions, as a real
            // mouse event would carry them.
            QMouseEvent event(type, QPointF(at), QPointF(sub->mapToGlobal(at)), button, held, Qt::NoModifier);
            QApplication::sendEvent(sub, &event);
        };
        // The sub-window's bottom-right pixel. A move with no button first, then a press there,
        // starts a corner drag.
        const QPoint corner(sub->width() - 1, sub->height() - 1);
        mouse(QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        // Five steps of 20 pixels, then a release at +100,+100. A resizable window must end
        // exactly 100×100 larger.
        for (int step = 1; step <= 5; ++step)
            mouse(QEvent::MouseMove, corner + QPoint(20 * step, 20 * step), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, corner + QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
        driver.settle(5);

        const std::int64_t widthAfter = runtime::valueToNumber(child->property(0, Property::Width));
        if (resizable) {
            // Its Width property grows along with the sub-window.
            EXPECT_EQ(sub->size(), before + QSize(100, 100));
            EXPECT_GT(widthAfter, widthBefore);
        } else {
            EXPECT_EQ(sub->size(), before);
            EXPECT_EQ(widthAfter, widthBefore);
        }

        const QSize dragged = sub->size();
        // Minimising shrinks the height. Restoring must give back the size after the drag, which
        // for the fixed window is its own size.
        child->setProperty(0, Property::Iconize, std::int64_t(1));
        driver.settle(5);
        EXPECT_LT(sub->height(), dragged.height()) << "minimised to its title";
        child->setProperty(0, Property::Iconize, std::int64_t(0));
        driver.settle(5);
        EXPECT_EQ(sub->size(), dragged) << "back at its size after it was minimised";
        driver.closeBox(*child);
        // The next pass starts only after this child's loop has ended.
        ASSERT_TRUE(driver.runUntil([&] { return ended; }));
    }
}

} // namespace
} // namespace runtime_test
