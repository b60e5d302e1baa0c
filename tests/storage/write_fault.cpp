/*
 * Puts a pass-through layer over SQLite's default file system that can fail one chosen write, and
 * makes that layer the default for as long as a WriteFault lives. Each opened file is a File
 * header followed by the system's own file object in the same block, and every method except
 * xWrite hands the call on to that inner file. The constructor must run after confineTableFiles so
 * the system layer it copies and wraps is the confining one; the destructor makes that layer the
 * default again. The countdown and the struck flag live in namespace-level variables that every
 * instance shares.
 */
#include "write_fault.h"

#include <sqlite3.h>

#include "runtime/storage/tablefolder.h"

namespace storagetest {
namespace {

// The layer that was the default at construction, which opens and all other file-system calls go
// to.
sqlite3_vfs* system = nullptr;
sqlite3_vfs layer{};
sqlite3_io_methods methods{};
// -1 turns the fault off; a positive count drops by one on each write that passes, and at 0 the
// next write fails. For example, with failAfter(2) writes one and two pass, and write three fails
// and sets the count back to -1.
int writesBeforeFault = -1;
bool faultStruck = false;

struct File {
    sqlite3_file base;
    // The system's file object sits right after this header, in the space that szOsFile is grown
    // by.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    // The failing write never reaches the real file.
    if (writesBeforeFault == 0) {
        writesBeforeFault = -1;
        faultStruck = true;
        return SQLITE_IOERR_WRITE;
    }
    if (writesBeforeFault > 0)
        --writesBeforeFault;
    sqlite3_file* real = of(file)->real();
    return real->pMethods->xWrite(real, data, amount, offset);
}

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* f = of(file);
    // Left null when the real open fails or sets no methods, so SQLite never closes the file
    // through this layer.
    f->base.pMethods = nullptr;
    const int rc = system->xOpen(system, name, f->real(), flags, outFlags);
    if (rc == SQLITE_OK && f->real()->pMethods)
        f->base.pMethods = &methods;
    return rc;
}

void setUpMethods()
{
    // Version 1: no shared memory and no memory mapping, so every write passes xWrite.
    methods.iVersion = 1;
    methods.xClose = [](sqlite3_file* f) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xClose(real);
    };
    methods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xRead(real, data, amount, offset);
    };
    methods.xWrite = write;
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xTruncate(real, size);
    };
    methods.xSync = [](sqlite3_file* f, int flags) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xSync(real, flags);
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xFileSize(real, size);
    };
    methods.xLock = [](sqlite3_file* f, int level) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xLock(real, level);
    };
    methods.xUnlock = [](sqlite3_file* f, int level) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xUnlock(real, level);
    };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xCheckReservedLock(real, out);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xFileControl(real, op, arg);
    };
    methods.xSectorSize = [](sqlite3_file* f) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xSectorSize(real);
    };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
        sqlite3_file* real = of(f)->real();
        return real->pMethods->xDeviceCharacteristics(real);
    };
}

} // namespace

WriteFault::WriteFault()
{
    // Over the layer that keeps SQLite to the table folder, never in its place.
    runtime::storage::confineTableFiles();
    system = sqlite3_vfs_find(nullptr);
    setUpMethods();
    // Taking a copy keeps every other file-system call the same as the system's; only xOpen is
    // replaced.
    layer = *system;
    layer.pNext = nullptr;
    layer.zName = "korv-write-fault";
    layer.szOsFile = int(sizeof(File)) + system->szOsFile;
    layer.xOpen = open;
    writesBeforeFault = -1;
    faultStruck = false;
    // Registered as the default, so every connection that names no file system uses this layer.
    sqlite3_vfs_register(&layer, 1);
}

WriteFault::~WriteFault()
{
    sqlite3_vfs_unregister(&layer);
    sqlite3_vfs_register(system, 1);
    writesBeforeFault = -1;
}

void WriteFault::failAfter(int n)
{
    writesBeforeFault = n;
    // A new countdown clears the report of any earlier fault.
    faultStruck = false;
}

bool WriteFault::struck() const
{
    return faultStruck;
}

} // namespace storagetest
