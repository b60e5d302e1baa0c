#pragma once
// Event numbers, as the program's window procedures test them.

namespace runtime::ui {

namespace EVENT {
inline constexpr int Accepted = 1;
inline constexpr int NewSelection = 2;
inline constexpr int ScrollUp = 3;
inline constexpr int ScrollDown = 4;
inline constexpr int PageUp = 5;
inline constexpr int PageDown = 6;
inline constexpr int ScrollTop = 7;
inline constexpr int ScrollBottom = 8;
inline constexpr int Locate = 9;
inline constexpr int MouseUp = 10;
inline constexpr int AlertKey = 15;
inline constexpr int Drag = 18;
inline constexpr int Drop = 19;
inline constexpr int ScrollDrag = 20;
inline constexpr int TabChanging = 21;
inline constexpr int Rejected = 26;
inline constexpr int Selected = 257;
inline constexpr int CloseWindow = 513;
inline constexpr int CloseDown = 514;
inline constexpr int OpenWindow = 515;
inline constexpr int GainFocus = 518;
inline constexpr int Timer = 523;
inline constexpr int Completed = 549;
inline constexpr int Sized = 561;
} // namespace EVENT

// Reject codes of EVENT:Rejected.
inline constexpr int RejectAboveRange = 1;
inline constexpr int RejectBelowRange = 2;
inline constexpr int RejectInvalidInput = 3;

// Key and mouse codes: virtual-key codes with modifier bits.
namespace KEY {
inline constexpr int ShiftBit = 0x100;
inline constexpr int CtrlBit = 0x200;
inline constexpr int AltBit = 0x400;
inline constexpr int MouseLeft = 1;
inline constexpr int MouseRight = 2;
inline constexpr int MouseLeft2 = 5;
inline constexpr int Backspace = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Enter = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int F1 = 0x70;
inline constexpr int CtrlEnter = 0x20D;
inline constexpr int CtrlApostrophe = 0x2DE;
} // namespace KEY

} // namespace runtime::ui
