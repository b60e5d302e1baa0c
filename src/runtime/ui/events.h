#pragma once
// Event numbers, as the program's window procedures test them.
//
// EVENT is a struct rather than a namespace so that the function EVENT() (the
// current event's number, window.h) can share its name: `EVENT::Accepted`
// finds the struct, `EVENT()` the function.

namespace runtime::ui {

struct EVENT {
    static constexpr int Accepted = 1;
    static constexpr int NewSelection = 2;
    static constexpr int ScrollUp = 3;
    static constexpr int ScrollDown = 4;
    static constexpr int PageUp = 5;
    static constexpr int PageDown = 6;
    static constexpr int ScrollTop = 7;
    static constexpr int ScrollBottom = 8;
    static constexpr int Locate = 9;
    static constexpr int MouseUp = 10;
    static constexpr int AlertKey = 15;
    static constexpr int Drag = 18;
    static constexpr int Drop = 19;
    static constexpr int ScrollDrag = 20;
    static constexpr int TabChanging = 21;
    static constexpr int Rejected = 26;
    static constexpr int Selected = 257;
    static constexpr int CloseWindow = 513;
    static constexpr int CloseDown = 514;
    static constexpr int OpenWindow = 515;
    static constexpr int GainFocus = 518;
    static constexpr int Timer = 523;
    static constexpr int Completed = 549;
    static constexpr int Sized = 561;
};

// Reject codes of EVENT:Rejected.
inline constexpr int RejectAboveRange = 1;
inline constexpr int RejectBelowRange = 2;
inline constexpr int RejectInvalidInput = 3;

} // namespace runtime::ui
