#pragma once
// OPEN access codes, the same for every file kind: the low nibble is this
// opener's access, the high nibble what others may still do.

namespace runtime::storage {

enum OpenMode : int {
    ReadOnly = 0x00,
    WriteOnly = 0x01,
    ReadWrite = 0x02,
    DenyAll = 0x10,
    DenyWrite = 0x20,
    DenyRead = 0x30,
    DenyNone = 0x40,
};

} // namespace runtime::storage
