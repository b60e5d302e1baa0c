#pragma once
// Controls declared as data, and the interface every built control offers.
//
// A window is declared as a table of ControlDecl rows; the window builds one
// Control per row through createControl(). A control shows its variable
// (display) and takes the user's input back into it (accept); everything else
// the program does to a control goes through the generic property get/set.
//
// Numbering: controls have positive numbers, menus, menu items and toolbar
// items negative ones; 0 stands for the window itself in events.
//
// Invariants:
//  - A control never resumes a runtime thread itself: what the user does is
//    reported through ControlHost::queueEvent and handled by the thread in its
//    ACCEPT loop.
//  - accept() changes the variable only when it returns 0; a rejected input
//    leaves the variable as it was.

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/base/variable.h"

class QWidget;
class QAction;

namespace runtime::ui {

enum class ControlKind {
    Prompt,      // static text tied to the control after it
    String,      // static text showing a variable through a picture
    Entry,       // one-line input with a picture
    Text,        // multi-line input
    Button,      // push button, with or without icon
    Check,       // check box: variable 1 or 0
    Option,      // option box: the variable takes the chosen radio's value
    Radio,       // radio button inside an option box (parent = option)
    Combo,       // editable drop-down
    DropList,    // drop-down list, fed by a ListSource
    List,        // list box with a format, fed by a ListSource
    Sheet,       // tab sheet
    Tab,         // one tab of a sheet (parent = sheet)
    Spin,        // spin box with a range
    Progress,    // progress bar with a range
    Image,       // picture
    PageImage,   // a report page shown at any size, with scroll bars; reports clicks as alert keys
    Region,      // invisible area that reports mouse events
    Box,         // rectangle
    Line,        // line
    Group,       // group box
    Menu,        // menu of the menu bar, or a sub-menu (parent = menu or 0)
    MenuItem,    // item of a menu (parent = menu)
    ToolbarItem, // button of the toolbar
};

// Flag bits of a control declaration.
enum ControlFlag : std::uint32_t {
    Disabled = 1u << 0,
    Hidden = 1u << 1,
    DefaultButton = 1u << 2,  // pressed by Enter
    ReadOnly = 1u << 3,
    Skip = 1u << 4,           // left out of the Tab order
    Immediate = 1u << 5,      // every change is reported at once (lists, spin boxes: NewSelection)
    Required = 1u << 6,       // an empty entry is rejected by the accept-all pass
    Upper = 1u << 7,          // typed letters become upper case
    Password = 1u << 8,
    VerticalScroll = 1u << 9,
    HorizontalScroll = 1u << 10,
    SeparatorBefore = 1u << 11, // menu items: a separator line stands before the item
    Checked = 1u << 12,       // menu items with a check mark
    CancelButton = 1u << 13,  // pressed by Escape
    AlertAllKeys = 1u << 14,  // lists: every typed character arrives as EVENT:AlertKey
    Flat = 1u << 15,
    Centered = 1u << 16,      // prompts and strings: the text centred in the control
    InToolbar = 1u << 17,     // stands in the window's toolbar, after the toolbar items declared before it
    RightAligned = 1u << 18,  // entries, prompts and strings: the text at the control's right edge
};

// What a button or menu item does without program code.
enum class StandardAction { None, Close, PrintSetup, Tile, Cascade, ArrangeIcons, WindowList, Help, HelpOnHelp };

// A rectangle in dialog units; width or height 0 means the control's natural size.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A font as declared: empty face and size 0 mean the window's font.
struct FontDecl {
    std::string face;
    int size = 0;      // points
    int colour = -1;   // Windows colour value (0x00BBGGRR), -1 none
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The rows behind a list box or a drop list: typically one page of a queue.
// Rows and fields are counted from 0; a list's format names fields by index.
class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int rowCount() const = 0;
    virtual runtime::Value field(int row, int index) const = 0;
};

struct ControlDecl {
    int number = 0;
    ControlKind kind = ControlKind::Prompt;
    std::string text;          // caption, prompt, menu text ("&" marks the hot key)
    DialogRect at;
    runtime::VariableRef use;  // the control's variable (USE)
    std::string picture;       // "@s20", "@n-6", "@D6" ...; empty: shown as it is
    std::string tip;
    std::string message;       // status bar text while the control has the focus
    std::string format;        // list format text of a list or drop list
    int parent = 0;            // sheet of a tab, option of a radio, menu of a menu item
                               // or the tab / group a control stands in
    int rangeLow = 0;          // spin, progress; both 0: no range
    int rangeHigh = 0;
    std::string value;         // radio: the value its option takes when it is chosen
    std::string icon;          // icon name as declared ("Insert.ico")
    std::string cursor;        // mouse cursor over the control as declared; empty: the window's
    FontDecl font;
    int foreground = -1;       // Windows colour values, -1 none
    int background = -1;
    int selectedForeground = -1;
    int selectedBackground = -1;
    std::uint32_t flags = 0;   // ControlFlag bits
    StandardAction action = StandardAction::None;
    std::string dragId;
    std::vector<std::string> dropIds;
    std::vector<int> alertKeys;  // key codes reported as EVENT:AlertKey
    int key = 0;                 // menu items: the key code that chooses the item anywhere in the frame (F1)
    ListSource* from = nullptr;  // list box, drop list, combo: the rows shown
    int visibleRows = 0;         // drop list: rows of the open list

    bool has(ControlFlag flag) const { return (flags & flag) != 0; }
};

// Property ids for the generic get/set. Indexed properties (a status zone, an
// alert key slot, an icon list entry) take the index as second argument.
enum class Property {
    // controls
    Text, Tip, X, Y, Width, Height, FontName, FontSize, FontColour, FontStyle,
    Background, Foreground, SelectedBackground, SelectedForeground,
    RangeLow, RangeHigh, Hide, Disable, Icon,
    Selected,        // selected entry of a list or drop list, selected tab's number of a sheet
    Alert,           // key code in alert slot `index` (1..255), 0 none
    // lists
    Items,           // visible rows
    VScroll,         // vertical scroll bar shown
    VScrollPos,      // scroll thumb position 0..101; page images: the scrolled distance, dialog units
    HScroll,         // horizontal scroll bar shown (lists, page images)
    HScrollPos,      // page images: the scrolled distance, dialog units
    // page images (dialog units)
    NaturalWidth,    // the page's size at 100 %
    NaturalHeight,
    DisplayWidth,    // the size the page is shown at; 0: fitted into the control
    DisplayHeight,
    IconList,        // icon name at `index`
    Format,
    DragId, DropId,
    // windows
    Title, Timer, Maximize, Iconize, Resize, MinWidth, MinHeight, Handle,
    StatusText,      // text of status bar zone `index` (1-based)
    Cursor,          // 0 normal, 1 the wait cursor
    AcceptAll,       // 1 while the pass that accepts every control runs
    ClientWidth,     // the window's client area in dialog units (without toolbar and status bar)
    ClientHeight,
};

// Details an event carries besides its number and control.
struct EventDetails {
    int keyCode = 0;       // key or mouse code with modifier bits
    int keyChar = 0;       // the typed character of an AlertKey, 0 none
    QPoint mouse;          // mouse position in the window, pixels
    int rejectCode = 0;    // EVENT:Rejected: 1 above, 2 below a range, 3 bad input
    std::string text;      // EVENT:Drop: the drop text
};

class Control;

// A text as a control or a title bar draws it: in `font`, inside `room`
// (pixels of the control's widget). A text fits when its width in the font
// is no more than the room's; the layout tests read every window's texts so.
struct ShownText {
    QString text;
    QFont font;
    QRect room;
    int flags = 0; // Qt::TextShowMnemonic where "&" marks a hot key
    // A value too wide for its room even in the smallest size is drawn cut:
    // its beginning and "…" (its tooltip shows `text` whole). Empty: drawn whole.
    QString cut;

    const QString& drawn() const { return cut.isEmpty() ? text : cut; }
};

// Alert key slots (of a control or a window) are numbered from 1 to 255;
// setting slot 0 adds the key in the next free slot. An empty slot reads 0.
int alertKeyInSlot(const std::vector<int>& keys, int slot);
void setAlertKeyInSlot(std::vector<int>& keys, int code, int slot);

// What a window offers the controls it contains.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // Queues an event for the window's runtime thread; never handles it at once.
    virtual void queueEvent(int event, int control, const EventDetails& details = {}) = 0;
    virtual QRect toPixels(const DialogRect& rect) const = 0;
    // Shows or (with an empty text) clears the focused control's message text.
    virtual void setStatusMessage(const QString& text) = 0;
    // Another control of the same window, nullptr when there is none.
    virtual Control* control(int number) = 0;
    // The control a prompt stands for: the one declared after it that takes
    // the keyboard. A host without a declaration order takes the next number.
    virtual Control* fieldAfter(int number) { return control(number + 1); }
};

class Control {
public:
    Control(const ControlDecl& decl, ControlHost& host) : decl_(decl), host_(host) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const ControlDecl& decl() const { return decl_; }
    int number() const { return decl_.number; }
    ControlKind kind() const { return decl_.kind; }
    ControlHost& host() const { return host_; }

    // The widget, or nullptr for menus, menu items and toolbar items.
    virtual QWidget* widget() = 0;
    // The action of a menu item or toolbar item, else nullptr.
    virtual QAction* action() { return nullptr; }

    // Shows the variable's current value.
    virtual void display() = 0;
    // Takes the widget's value into the variable: 0, or the reject code.
    virtual int accept() = 0;

    virtual runtime::Value property(Property id, int index = 0) const;
    virtual void setProperty(Property id, const runtime::Value& value, int index = 0);

    // True while the widget holds input the variable has not taken yet
    // (text typed into an entry that has not been left).
    virtual bool inputPending() const { return false; }

    // CHOICE: the selected row counted from 1, 0 none (lists, drop lists, option boxes).
    virtual int choice() const { return 0; }
    virtual void setChoice(int row) {}

    // Takes its place from its declaration again (the window's dialog units changed).
    virtual void placeAsDeclared() {}

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void setHidden(bool hidden);
    virtual bool isHidden() const;
    virtual void setFocus();

    // The tooltip shown: the tip, or the message text when there is no tip or
    // the tip begins with "~".
    static QString tooltipText(const ControlDecl& decl);

protected:
    ControlDecl decl_;
    ControlHost& host_;
    bool disabled_ = false;
    bool hidden_ = false;
};

using ControlFactory =
    std::function<std::unique_ptr<Control>(const ControlDecl&, ControlHost&, QWidget* parent)>;

// Builds a control of the declared kind. An installed factory is asked first;
// when it returns nullptr (or none is installed) createStandardControl
// (controls/factory.h) builds it.
std::unique_ptr<Control> createControl(const ControlDecl& decl, ControlHost& host, QWidget* parent);
// Installs the factory createControl asks first; an empty function removes it.
void setControlFactory(ControlFactory factory);

} // namespace runtime::ui
