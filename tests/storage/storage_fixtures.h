#pragma once
// Small tables for the storage tests and helpers to fill and read them.

#include <string>
#include <vector>

#include "runtime/storage/table.h"

namespace storagetest {

using namespace runtime::storage;

struct People : Record {
    People() : Record("People", "PEO", "PEOPLE.TPS") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 20};
    StringField FIRMA{this, "FIRMA", 20};
    StringField INTERNID{this, "INTERNID", 10};
    ShortField COUNT{this, "COUNT"};
    ByteField FLAG{this, "FLAG"};
    RealField SCORE{this, "SCORE"};
    DecimalField RATE{this, "RATE", 7, 2};
    CStringField CODE{this, "CODE", 6};
    LongField GEAENDERTAM{this, "GEÄNDERTAM"};
    MemoField NOTIZEN{this, "NOTIZEN", 50};
    Key KEYNR{this, "KEYNR", {&NR}, Key::Primary | Key::Unique | Key::Optional};
    Key KEYNAME{this, "KEYNAME", {&NAME}, Key::Duplicates};
    Key KEYFIRMA{this, "KEYFIRMA", {&FIRMA}, Key::Duplicates | Key::Optional};
    Key KEYINTERNID{this, "KEYINTERNID", {&INTERNID}, Key::Unique | Key::Optional};
};

// The same file name with another layout.
struct PeopleOtherLayout : Record {
    PeopleOtherLayout() : Record("People", "PEO", "PEOPLE.TPS") {}
    LongField NR{this, "NR"};
    StringField NAME{this, "NAME", 25};
    Key KEYNR{this, "KEYNR", {&NR}, Key::Primary | Key::Unique | Key::Optional};
};

// A key of three fields, as the date-name table has.
struct Names : Record {
    Names() : Record("Names", "NAM", "NAMES") {}
    StringField LANGUAGE{this, "LANGUAGE", 10};
    ByteField SUBJECT{this, "SUBJECT"};
    ByteField NUMBER{this, "NUMBER"};
    StringField TRANSLATION{this, "TRANSLATION", 15};
    Key LANGUAGEKEY{this, "LANGUAGEKEY", {&LANGUAGE, &SUBJECT, &NUMBER}, Key::Primary | Key::Unique | Key::Optional};
};

// Creates and opens the table of `file`, failing the test when it cannot.
void createAndOpen(TableFile& file);

// Adds one People record per name (NR counting from 1); returns the record numbers.
std::vector<std::int64_t> addPeople(TableFile& file, const std::vector<std::string>& names);

// Adds one Names record per row.
struct NameRow {
    const char* language;
    int subject, number;
    const char* translation = "";
};
void addNames(TableFile& file, const std::vector<NameRow>& rows);

// Reads the whole order with NEXT (or PREVIOUS) from the current place and
// returns the names read.
std::vector<std::string> readNames(TableFile& file, bool forward = true);

} // namespace storagetest

#include <functional>
#include <memory>

#include "runtime/base/threaddata.h"

namespace storagetest {

// Another workstation in this process: its own runtime-thread data and its
// own table file. Operations on it run with its data current.
struct Workstation {
    runtime::ThreadData data;
    People p;
    std::unique_ptr<TableFile> file;
    Workstation()
    {
        runtime::ScopedThreadData use(data);
        file = std::make_unique<TableFile>(p);
    }
    ~Workstation()
    {
        runtime::ScopedThreadData use(data);
        file.reset();
    }
    // Runs `action` as this station; returns its result.
    template <class F>
    auto operator()(F action)
    {
        runtime::ScopedThreadData use(data);
        return action(*file, p);
    }
};

// Another workstation in another process. `body` runs in a forked child with
// fresh runtime-thread data; it calls `ready()` when the parent may go on,
// and the child then waits until it is killed (or returns and exits).
class ChildProcess {
public:
    explicit ChildProcess(std::function<void(const std::function<void()>& ready)> body);
    ~ChildProcess();
    // Blocks until the child called ready() or ended; false when it ended first.
    bool waitReady();
    void kill();
    // Waits for the child's end; its exit status.
    int wait();

private:
    int pid_ = -1;
    int readFd_ = -1;
};

} // namespace storagetest
