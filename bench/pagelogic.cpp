// The paging rules and the thumb tables on their own, over a view held in
// memory: the cost of a step must depend on the page, not on the table, so
// every step is timed at 1,000 and at 1,000,000 records.

#include "core/lists/rowpage.h"
#include "core/lists/thumbscale.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace core::lists;

namespace {

// Positions are the record's index written with fixed width, so they sort
// like the records; seeks are binary searches.
class MemoryView : public PageView {
public:
    // Keys run "NAME000000000", "NAME000000001" and so on; the fixed nine-digit width makes text
    // order match index order, which the lower_bound in openAt relies on.
    explicit MemoryView(int count)
    {
        keys.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "NAME%09d", i);
            keys.emplace_back(key);
        }
    }

    // locateKey is the key openAt seeks, and current is the index of the last record read (-1
    // before any read); Setup's key lambda reads keys at current.
    std::vector<std::string> keys;
    std::string locateKey;
    long current = -1;

    // An anchor set by reset or openAt is read itself; otherwise the record after the cursor is
    // read.
    Read next() override
    {
        const long at = anchored_ ? anchor_ : cursor_ + 1;
        return take(at);
    }
    Read previous() override
    {
        const long at = anchored_ ? anchor_ : cursor_ - 1;
        return take(at, true);
    }
    // current is written as twelve zero-padded digits, for example 42 as "000000000042", which
    // reset turns back into 42 with stol.
    std::string position() override
    {
        char text[16];
        std::snprintf(text, sizeof text, "%012ld", current);
        return text;
    }
    void reset(const std::string& position) override
    {
        anchor_ = std::stol(position);
        anchored_ = true;
    }
    // Clears any anchor and marks the view fresh, so the next read starts at the first record
    // going forward or the last going backward.
    void openRangeView() override
    {
        anchored_ = false;
        fresh_ = true;
    }
    void openAt(Locate) override
    {
        // lower_bound gives the first key not below locateKey; if every key is below it, the
        // anchor equals the count and the next read returns End.
        anchor_ = std::lower_bound(keys.begin(), keys.end(), locateKey) - keys.begin();
        anchored_ = true;
    }
    void restoreRangeValue() override {}
    void readFailed() override {}

private:
    // Every read uses up the anchor and the freshness; an index outside the keys returns End and
    // leaves cursor_ and current where they were.
    Read take(long at, bool backward = false)
    {
        if (fresh_ && !anchored_)
            at = backward ? static_cast<long>(keys.size()) - 1 : 0;
        fresh_ = false;
        anchored_ = false;
        if (at < 0 || at >= static_cast<long>(keys.size()))
            return Read::End;
        cursor_ = current = at;
        return Read::Record;
    }

    long cursor_ = -1;
    long anchor_ = 0;
    bool anchored_ = false;
    bool fresh_ = true;
};

constexpr int VisibleRows = 20;

struct Setup {
    // view is declared before page, so it is built first and page can take a reference to it; the
    // lambda hands page the key of the record read last.
    explicit Setup(int count) : view(count), page(view, [this] { return view.keys[static_cast<std::size_t>(view.current)]; })
    {
        page.reloadPage(VisibleRows, ReloadMode::FromTop);
    }
    MemoryView view;
    RowPage<std::string> page;
};

// One table per size, built once: building a million keys is not the subject.
Setup& setupFor(int count)
{
    // One Setup per size is kept for the whole run and shared by the benchmarks, so a page keeps
    // the position the previous benchmark left it in.
    static std::map<int, std::unique_ptr<Setup>> setups;
    auto& setup = setups[count];
    if (!setup)
        setup = std::make_unique<Setup>(count);
    return *setup;
}

void BM_PageDownAndUp(benchmark::State& state)
{
    Setup& s = setupFor(static_cast<int>(state.range(0)));
    s.page.reloadPage(VisibleRows, ReloadMode::FromTop);
    for (auto _ : state) {
        s.page.handleScrollEvent(VisibleRows, ScrollPageDown);
        s.page.handleScrollEvent(VisibleRows, ScrollPageUp);
    }
}

void BM_RowDownAtThePageEdge(benchmark::State& state)
{
    Setup& s = setupFor(static_cast<int>(state.range(0)));
    s.page.reloadPage(VisibleRows, ReloadMode::FromTop);
    s.page.setCurrentChoice(VisibleRows);
    for (auto _ : state) {
        s.page.handleScrollEvent(VisibleRows, ScrollRowDown);
        // A nonzero lastItemsLeft is taken as the end of the table; the reload runs with timing
        // paused.
        if (s.page.lastItemsLeft() != 0) { // the end: start again at the top
            state.PauseTiming();
            s.page.reloadPage(VisibleRows, ReloadMode::FromTop);
            s.page.setCurrentChoice(VisibleRows);
            state.ResumeTiming();
        }
    }
}

void BM_BottomAndTop(benchmark::State& state)
{
    // There is no reload here, so the first iteration starts wherever the previous benchmark left
    // the shared page.
    Setup& s = setupFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.page.handleScrollEvent(VisibleRows, ScrollToBottom);
        s.page.handleScrollEvent(VisibleRows, ScrollToTop);
    }
}

void BM_LocateInTheMiddle(benchmark::State& state)
{
    Setup& s = setupFor(static_cast<int>(state.range(0)));
    // The middle key, for 1,000 records index 500, "NAME000000500".
    s.view.locateKey = s.view.keys[s.view.keys.size() / 2];
    for (auto _ : state)
        s.page.positionList(VisibleRows, PageView::Locate::ByKeyValue);
}

void BM_TextKeyTableAndThumb(benchmark::State& state)
{
    // The table is rebuilt in every iteration, so each timing holds a build and one thumb lookup.
    KeyTable table = KeyTable::text(30);
    for (auto _ : state) {
        table.build("ABEL", "ZANDER");
        benchmark::DoNotOptimize(table.thumbPosition("MEIER"));
    }
}

} // namespace

// Each paging step runs at both sizes, so a cost that grows with the table shows as a gap between
// the two times.
BENCHMARK(BM_PageDownAndUp)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_RowDownAtThePageEdge)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_BottomAndTop)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_LocateInTheMiddle)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BM_TextKeyTableAndThumb);

BENCHMARK_MAIN();
