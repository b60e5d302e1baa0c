#pragma once

#include <sys/prctl.h>
// Real table files in a temporary folder, one station (runtime-thread data)
// that runs the code under test, others that stand for other workstations,
// and the message boxes answered from a script.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../support/lockingprocess.h"
#include "../support/responder.h"
#include "../support/tempdir.h"
#include "core/openchecked.h"
#include "core/stockmessages.h"
#include "core/tables.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"

namespace integritytest {

using namespace core;
namespace st = runtime::storage;
using runtime::Value;

using FieldValues = std::vector<std::pair<const char*, Value>>;

struct TableFixture : ::testing::Test {
    testsupport::TempDir dir;
    testsupport::ScriptedResponder responder;
    runtime::ThreadData station;
    runtime::ScopedThreadData current{station};
    Tables& t = tables();

    void SetUp() override { keptError() = KeptError{}; }
    void TearDown() override { keptError() = KeptError{}; }

    // "caption: text" of every message box shown so far.
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> result;
        for (const auto& box : responder.asked())
            result.push_back(box.caption + ": " + box.text);
        return result;
    }

    // Adds one record to `table` from this station, leaving its use count as it was.
    void add(TableId table, const FieldValues& values)
    {
        // A runtime thread that ran meanwhile leaves the first thread's data current.
        runtime::ScopedThreadData use(station);
        AcquireTable(table);
        Record& record = t.record(table);
        record.clear();
        for (const auto& [name, value] : values)
            record.findField(name)->setValue(value);
        EXPECT_EQ(t.file(table).add(), 0) << tableLabel(table);
        ReleaseTable(table);
    }

    // Reads the record of `table` whose `key` holds the values into this
    // station's buffer; the table must be open.
    int getBy(TableId table, const char* key, const FieldValues& values)
    {
        Record& record = t.record(table);
        record.clear();
        for (const auto& [name, value] : values)
            record.findField(name)->setValue(value);
        return t.file(table).get(*record.findKey(key));
    }

    // Every record of `table` in file order, field values separated by "|",
    // read by a station of its own so that this one is left alone.
    static std::vector<std::string> contents(TableId table)
    {
        runtime::ThreadData observer;
        runtime::ScopedThreadData use(observer);
        Tables& o = tables();
        st::TableFile& file = o.file(table);
        std::vector<std::string> rows;
        if (file.open(SharedOpenMode) != 0)
            return {"cannot open " + std::string(tableLabel(table))};
        file.set();
        while (file.next() == 0) {
            std::string row;
            for (const st::FieldBase* field : o.record(table).fields())
                row += runtime::valueToText(field->value()) + "|";
            rows.push_back(row);
        }
        file.close();
        return rows;
    }

    // The values of one field over all records of `table`, in file order.
    static std::vector<std::string> column(TableId table, const char* field)
    {
        runtime::ThreadData observer;
        runtime::ScopedThreadData use(observer);
        Tables& o = tables();
        st::TableFile& file = o.file(table);
        std::vector<std::string> values;
        if (file.open(SharedOpenMode) != 0)
            return {"cannot open"};
        file.set();
        while (file.next() == 0)
            values.push_back(runtime::valueToText(o.record(table).findField(field)->value()));
        file.close();
        return values;
    }

    // Nothing is left open or active by a call: no transaction, and every
    // table but those in `stillUsed` released.
    void expectAllReleased(std::initializer_list<TableId> stillUsed = {})
    {
        EXPECT_FALSE(st::transactionActive());
        for (int i = 0; i < CountedTableCount; ++i) {
            const TableId id = TableId(i);
            const bool used = std::find(stillUsed.begin(), stillUsed.end(), id) != stillUsed.end();
            EXPECT_EQ(t.useCounter(id), used ? 1 : 0) << tableLabel(id);
            EXPECT_EQ(t.file(id).isOpen(), used) << tableLabel(id);
        }
    }
};

// Another workstation in this process: its own runtime-thread data, so its
// own connections and lock owners.
struct OtherStation {
    runtime::ThreadData data;
    ~OtherStation()
    {
        runtime::ScopedThreadData use(data);
        st::closeAllForThread(data);
    }
    template <class F>
    auto operator()(F action)
    {
        runtime::ScopedThreadData use(data);
        return action(tables());
    }
};

using testsupport::LockingProcess;

} // namespace integritytest
