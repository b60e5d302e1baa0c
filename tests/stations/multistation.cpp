// Several workstations changing the same salutations at once, each through
// the program's own change path: the salutation list holds the record and
// re-reads it with a watch, the form shows it, the user types a new value and
// saves, and the save rewrites the salutation and every address that uses it
// in one transaction. Every salutation is a counter ("Q03:000041"): a station
// reads the number in the form, saves it plus one and counts the change when
// the form reports it done. At the end the stored counters must equal the
// acknowledged changes, none lost and none added, and every address must carry
// its salutation's final text.
//
// Meanwhile another station's long commits (a change that rewrites many
// thousand addresses takes well over a second) keep the salutations' file
// busy for longer than a held re-read may wait, again and again: the change
// path must then refuse the change, never go on with an older copy, and the
// list keeps its page and says that the data is busy.
//
//   korv_multistation --processes 8 --threads 2 --seconds 60 --records 6
//
// runs the stations as processes (each with runtime threads of its own, which
// are stations too), prints the counts and answers 0 when nothing was lost.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/driver.h"
#include "core/integrity.h"
#include "core/openchecked.h"
#include "core/lists/listengine.h"
#include "core/tables.h"
#include "lookups/anrede.h"
#include "lookups/lookuplist.h"
#include "runtime/base/threaddata.h"
#include "runtime/storage/table.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/keycodes.h"
#include "runtime/ui/scheduler.h"

namespace {

namespace fs = std::filesystem;
namespace st = runtime::storage;
namespace ui = runtime::ui;
using Clock = std::chrono::steady_clock;

struct Options {
    int processes = 4;
    int threads = 2;
    double seconds = 3;
    int records = 6;
    std::string dir;     // empty: a fresh folder, removed afterwards
    bool station = false;
    bool committer = false; // the station of the long commits
    bool missingTables = false; // the stations create the address tables themselves
    int longCommitMs = 1200;    // how long each long commit keeps the file busy; 0: none
    unsigned seed = 1;
};

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto number = [&](auto& target) {
            if (!value)
                return false;
            const std::string text = value;
            ++i;
            return std::from_chars(text.data(), text.data() + text.size(), target).ec == std::errc();
        };
        bool ok = true;
        if (arg == "--processes")
            ok = number(o.processes);
        else if (arg == "--threads")
            ok = number(o.threads);
        else if (arg == "--seconds")
            ok = number(o.seconds);
        else if (arg == "--records")
            ok = number(o.records);
        else if (arg == "--seed")
            ok = number(o.seed);
        else if (arg == "--dir" && value)
            o.dir = argv[++i];
        else if (arg == "--station")
            o.station = true;
        else if (arg == "--committer")
            o.committer = true;
        else if (arg == "--missing-tables")
            o.missingTables = true;
        else if (arg == "--long-commits")
            ok = number(o.longCommitMs);
        else
            ok = false;
        if (!ok)
            return std::nullopt;
    }
    if (o.processes < 1 || o.threads < 1 || o.records < 1 || o.records > 99 || o.seconds <= 0 || o.longCommitMs < 0)
        return std::nullopt;
    return o;
}

// "Q07:000041": the record's own prefix and its counter.
std::string counterText(int record, long count)
{
    std::string digits = std::to_string(count);
    digits.insert(0, digits.size() < 6 ? 6 - digits.size() : 0, '0');
    return std::string(record < 10 ? "Q0" : "Q") + std::to_string(record) + ":" + digits;
}

std::optional<std::pair<std::string, long>> parseCounter(std::string text)
{
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.size() != 10 || text[0] != 'Q' || text[3] != ':')
        return std::nullopt;
    long count = 0;
    if (std::from_chars(text.data() + 4, text.data() + text.size(), count).ec != std::errc())
        return std::nullopt;
    return std::make_pair(text.substr(0, 3), count);
}

// The conflict a message stands for: 43 for the held record, 89 for a change
// by another station, else the error code the message shows, or its caption.
std::string conflictOf(const ui::DialogRequest& box)
{
    if (box.caption == "Netzwerk-Nachricht")
        return "43";
    if (box.caption == "Record Was Not Updated" || box.text == "This record was changed by another station.")
        return "89";
    for (std::size_t at = box.text.find('('); at != std::string::npos; at = box.text.find('(', at + 1)) {
        std::size_t end = at + 1;
        while (end < box.text.size() && std::isdigit(static_cast<unsigned char>(box.text[end])))
            ++end;
        if (end > at + 1 && end < box.text.size() && box.text[end] == ')')
            return box.text.substr(at + 1, end - at - 1);
    }
    return box.caption;
}

// ---- One station process ---------------------------------------------------------

struct Tally {
    std::map<std::string, long> acknowledged; // by record prefix
    std::map<std::string, long> conflicts;    // by code
};

// One runtime thread with the salutation list, driven as a user would.
class Agent {
public:
    enum class Phase { Start, Select, AwaitForm, AwaitSave, Cancelling, Closing, Done };

    Agent(int thread, unsigned seed) : thread_(thread), random_(seed) {}

    Phase phase() const { return phase_; }
    const std::string& whyStuck() const { return whyStuck_; }

    // One step; false when the agent is stuck.
    bool step(testsupport::WindowDriver& driver, Clock::time_point end, Tally& tally,
              const std::vector<ui::DialogRequest>& boxes)
    {
        ui::RuntimeThread* thread = find();
        if (!thread || thread->finished()) {
            if (phase_ == Phase::Closing || phase_ == Phase::Done)
                return advance(Phase::Done);
            const ui::DialogRequest* last = lastBox(boxes);
            if (!last || !isPageReadError(*last))
                return stuck("the list's thread ended"
                             + (last ? " after \"" + last->caption + ": " + last->text + "\"" : std::string()));
            // The list closes when it cannot read its page (another
            // station's long commit keeps the file busy); the user opens
            // it again. A form that closed before that had saved.
            if (const ui::DialogRequest* box = newBox(boxes)) {
                if (phase_ == Phase::AwaitSave && isPageReadError(*box))
                    ++tally.acknowledged[prefix_];
                ++tally.conflicts[conflictOf(*box)];
            }
            thread_ = driver.start(lookups::BrowseAnrede);
            return advance(Phase::Start);
        }
        const std::size_t windows = thread->windows().size();
        switch (phase_) {
        case Phase::Start:
            seen_ = countBoxes(boxes);
            if (windows == 0)
                return waiting();
            if (Clock::now() >= end) {
                driver.closeBox(*thread->windows().front());
                phase_ = Phase::Closing;
                return true;
            }
            driver.post(*thread->windows().front(), ui::EVENT::ScrollTop, lookups::ListBox);
            return advance(Phase::Select);
        case Phase::Select: {
            if (!thread->events().empty())
                return waiting();
            ui::Window& list = *thread->windows().front();
            const int rows = rowCount(list);
            if (rows == 0)
                return waiting();
            const int row = std::uniform_int_distribution<int>(1, rows)(random_);
            list.control(lookups::ListBox)->setChoice(row);
            driver.post(list, ui::EVENT::NewSelection, lookups::ListBox);
            driver.post(list, ui::EVENT::Accepted, lookups::ChangeButton);
            return advance(Phase::AwaitForm);
        }
        case Phase::AwaitForm:
            if (windows >= 2) {
                ui::Window& form = *thread->windows().back();
                auto* entry = qobject_cast<QLineEdit*>(form.control(lookups::AnredeForm::Entry)->widget());
                const auto counter = entry ? parseCounter(entry->text().toStdString()) : std::nullopt;
                if (!counter)
                    return stuck("the form shows \"" + (entry ? entry->text().toStdString() : "") + "\"");
                prefix_ = counter->first;
                // The users of this process's threads share no keyboard: each
                // types into its own form's entry without taking the keyboard
                // from the others, over the text it selects, and leaves it.
                driver.pressKey(form, lookups::AnredeForm::Entry, ui::KeyCodes::Ctrl | ui::KeyCodes::KeyA);
                driver.typeKeys(form, lookups::AnredeForm::Entry,
                                QString::fromStdString(counterText(std::stoi(prefix_.substr(1)), counter->second + 1)));
                driver.post(form, ui::EVENT::Accepted, lookups::AnredeForm::Entry);
                driver.press(form, lookups::AnredeForm::Save);
                seen_ = countBoxes(boxes);
                return advance(Phase::AwaitSave);
            }
            if (const ui::DialogRequest* box = newBox(boxes)) {
                ++tally.conflicts[conflictOf(*box)];
                return advance(Phase::Start);
            }
            return waiting();
        case Phase::AwaitSave:
            if (windows == 1) {
                const ui::DialogRequest* box = newBox(boxes);
                // A form that closed saved; the list may fail to read its page after it.
                if (!box || isPageReadError(*box))
                    ++tally.acknowledged[prefix_];
                if (box)
                    ++tally.conflicts[conflictOf(*box)];
                return advance(Phase::Start);
            }
            if (const ui::DialogRequest* box = newBox(boxes)) {
                // The form stays open after a refused save; the user gives up.
                ++tally.conflicts[conflictOf(*box)];
                driver.press(*thread->windows().back(), lookups::AnredeForm::Cancel);
                return advance(Phase::Cancelling);
            }
            return waiting();
        case Phase::Cancelling:
            return windows == 1 ? advance(Phase::Start) : waiting();
        case Phase::Closing: return waiting();
        case Phase::Done: return true;
        }
        return true;
    }

private:
    ui::RuntimeThread* find() const
    {
        for (ui::RuntimeThread* thread : ui::Scheduler::instance().threads())
            if (thread->number() == thread_)
                return thread;
        return nullptr;
    }
    static int rowCount(ui::Window& window)
    {
        for (const ui::ControlDecl& control : window.decl().controls)
            if (control.number == lookups::ListBox && control.from)
                return control.from->rowCount();
        return 0;
    }
    // The list's own read of its page failed: the list closes.
    static bool isPageReadError(const ui::DialogRequest& box)
    {
        return box.caption == "Record Retrieval Error";
    }
    // The list could not read its page for another station's commit and
    // keeps it: no answer to the change under way, whatever its phase.
    static bool isPageKept(const ui::DialogRequest& box)
    {
        return box.caption == core::lists::DataBusyCaption && box.text == core::lists::DataBusyMessage;
    }
    const ui::DialogRequest* lastBox(const std::vector<ui::DialogRequest>& boxes) const
    {
        for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
            if (box->thread == thread_)
                return &*box;
        return nullptr;
    }
    std::size_t countBoxes(const std::vector<ui::DialogRequest>& boxes) const
    {
        return std::size_t(std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.thread == thread_; }));
    }
    // The first box this thread showed since the phase began, but for a
    // page the list kept.
    const ui::DialogRequest* newBox(const std::vector<ui::DialogRequest>& boxes) const
    {
        std::size_t mine = 0;
        for (const ui::DialogRequest& box : boxes)
            if (box.thread == thread_ && mine++ >= seen_ && !isPageKept(box))
                return &box;
        return nullptr;
    }
    bool advance(Phase next)
    {
        phase_ = next;
        waitingSince_.reset();
        return true;
    }
    // A phase may wait for other stations (a hold, a busy file), never for ever.
    bool waiting()
    {
        if (!waitingSince_)
            waitingSince_ = Clock::now();
        if (Clock::now() - *waitingSince_ < std::chrono::seconds(60))
            return true;
        return stuck("no progress for a minute in phase " + std::to_string(int(phase_)));
    }
    bool stuck(std::string why)
    {
        whyStuck_ = std::move(why);
        return false;
    }

    int thread_;
    std::mt19937 random_;
    Phase phase_ = Phase::Start;
    std::size_t seen_ = 0;
    std::string prefix_;
    std::optional<Clock::time_point> waitingSince_;
    std::string whyStuck_;
};

// Numbers as text the same way whatever the locale (Qt sets the user's).
std::string decimal(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

int runStation(const Options& o)
{
    std::vector<ui::DialogRequest> boxes;
    // Every box gets its default button, as Enter would give it.
    ui::setDialogHook([&boxes](const std::shared_ptr<ui::PendingDialog>& dialog) {
        boxes.push_back(dialog->request());
        const bool message = dialog->request().kind == ui::DialogRequest::Kind::Message;
        dialog->answer(message ? dialog->request().defaultButton : 0);
    });
    ui::setHaltHandler([&boxes](int) {
        for (const ui::DialogRequest& box : boxes)
            std::fprintf(stderr, "station halted after: %s: %s\n", box.caption.c_str(), box.text.c_str());
        std::_Exit(3);
    });
    Tally tally;
    std::string stuck;
    {
        testsupport::WindowDriver driver;
        std::vector<Agent> agents;
        for (int i = 0; i < o.threads; ++i) {
            const int number = driver.start(lookups::BrowseAnrede);
            agents.emplace_back(number, o.seed * 7919u + unsigned(i));
        }
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(o.seconds));
        for (;;) {
            bool allDone = true;
            for (Agent& agent : agents) {
                if (!agent.step(driver, end, tally, boxes)) {
                    stuck = agent.whyStuck();
                    break;
                }
                allDone = allDone && agent.phase() == Agent::Phase::Done;
            }
            if (!stuck.empty() || allDone)
                break;
            driver.settle(2);
        }
    }
    // One line for the coordinator: "ack Q01 12 ... conflict 43 5 ...".
    std::ostringstream line;
    for (const auto& [prefix, count] : tally.acknowledged)
        line << "ack " << prefix << ' ' << count << ' ';
    for (const auto& [code, count] : tally.conflicts) {
        std::string word = code;
        std::replace(word.begin(), word.end(), ' ', '_');
        line << "conflict " << word << ' ' << count << ' ';
    }
    std::printf("%s\n", line.str().c_str());
    if (!stuck.empty()) {
        std::fprintf(stderr, "station %u got stuck: %s\n", o.seed, stuck.c_str());
        return 2;
    }
    return 0;
}

// Another station's long commits, over and over until the time is up: each
// adds one to a salutation and rewrites its addresses in one transaction,
// and before its COMMIT keeps the salutations' file busy for `longCommitMs`,
// as the commit of a change that rewrites many thousand addresses does. It
// takes the pending byte of the file's lock bytes (1 GiB), which every
// reader must pass: the readers of the moment finish, no new one starts.
int runLongCommits(const Options& o)
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    core::Tables& t = core::tables();
    st::TableFile& anrede = t.file(core::TableId::Anrede);
    st::TableFile& adressen = t.file(core::TableId::Adressen);
    if (anrede.open(core::SharedOpenMode) != 0 || adressen.open(core::SharedOpenMode) != 0)
        return 2;
    const int fd = ::open(anrede.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 2;
    Tally tally;
    long commits = 0;
    std::mt19937 random(o.seed);
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(o.seconds));
    while (Clock::now() < end) {
        ::usleep(std::uniform_int_distribution<useconds_t>(100'000, 400'000)(random));
        if (const int code = st::LOGOUT(5, {&anrede, &adressen}); code != 0) {
            ++tally.conflicts[std::to_string(code)];
            continue;
        }
        anrede.set();
        const int skip = std::uniform_int_distribution<int>(0, o.records - 1)(random);
        int read = anrede.next();
        for (int i = 0; i < skip && read == 0; ++i)
            read = anrede.next();
        const auto counter = read == 0 ? parseCounter(t.ANR.ANREDE.get()) : std::nullopt;
        if (!counter) {
            st::ROLLBACK();
            return 2;
        }
        const std::string before = t.ANR.ANREDE.get();
        const std::string after = counterText(std::stoi(counter->first.substr(1)), counter->second + 1);
        t.ANR.ANREDE = after;
        int code = anrede.put();
        adressen.set();
        while (code == 0 && adressen.next() == 0)
            if (t.ADR.ANREDE.get() == before) {
                t.ADR.ANREDE = after;
                code = adressen.put();
            }
        if (code != 0) {
            ++tally.conflicts[std::to_string(code)];
            st::ROLLBACK();
            continue;
        }
        struct flock pending {};
        pending.l_type = F_WRLCK;
        pending.l_whence = SEEK_SET;
        pending.l_start = off_t(1) << 30;
        pending.l_len = 1;
        while (::fcntl(fd, F_OFD_SETLK, &pending) != 0)
            ::usleep(1000);
        ::usleep(useconds_t(o.longCommitMs) * 1000);
        pending.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &pending);
        if (const int committed = st::COMMIT(); committed != 0) {
            ++tally.conflicts[std::to_string(committed)];
            continue;
        }
        ++tally.acknowledged[counter->first];
        ++commits;
    }
    std::ostringstream line;
    for (const auto& [prefix, count] : tally.acknowledged)
        line << "ack " << prefix << ' ' << count << ' ';
    for (const auto& [code, count] : tally.conflicts)
        line << "conflict " << code << ' ' << count << ' ';
    line << "long commits " << commits;
    std::printf("%s\n", line.str().c_str());
    return 0;
}

// ---- The coordinator -------------------------------------------------------------

bool prepare(const Options& o)
{
    runtime::ThreadData data;
    runtime::ScopedThreadData use(data);
    core::Tables& t = core::tables();
    // Every table a change of a salutation opens is there before the
    // stations start, as in a folder the program has run in before (unless
    // the run is to show the stations creating the missing ones at once).
    for (core::TableId id : core::relationTables(core::TableId::Anrede))
        if (!o.missingTables && t.file(id).create() != 0)
            return false;
    for (core::TableId id : {core::TableId::Anrede, core::TableId::Adressen})
        if (t.file(id).create() != 0 || t.file(id).open(core::SharedOpenMode) != 0)
            return false;
    if (st::tableFor<core::DATETIME>().create() != 0)
        return false;
    st::TableFile& anrede = t.file(core::TableId::Anrede);
    st::TableFile& adressen = t.file(core::TableId::Adressen);
    if (st::LOGOUT(2, {&anrede, &adressen}) != 0)
        return false;
    int number = 0;
    for (int record = 1; record <= o.records; ++record) {
        t.ANR.clear();
        t.ANR.ANREDE = counterText(record, 0);
        bool ok = anrede.add() == 0;
        // Two addresses per salutation: the change rewrites them with it.
        for (int i = 0; i < 2 && ok; ++i) {
            t.ADR.clear();
            t.ADR.ADRESSNR = ++number;
            t.ADR.ANREDE = counterText(record, 0);
            ok = adressen.add() == 0;
        }
        if (!ok) {
            st::ROLLBACK();
            return false;
        }
    }
    if (st::COMMIT() != 0)
        return false;
    anrede.close();
    adressen.close();
    return true;
}

struct Station {
    pid_t pid = -1;
    int output = -1;
};

Station spawn(const Options& o, int index, bool committer = false)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const std::string threads = std::to_string(o.threads), seconds = decimal(o.seconds),
                      seed = std::to_string(index + 1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string longCommits = std::to_string(o.longCommitMs), records = std::to_string(o.records);
        const char* args[] = {"korv_multistation", committer ? "--committer" : "--station", "--threads",
                              threads.c_str(), "--seconds", seconds.c_str(), "--seed", seed.c_str(),
                              "--records", records.c_str(), "--long-commits", longCommits.c_str(), nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(args));
        std::_Exit(127);
    }
    ::close(out[1]);
    return {pid, out[0]};
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    ::close(fd);
    return text;
}

int runCoordinator(const Options& o)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fs::path dir = o.dir;
    const bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern = (fs::temp_directory_path() / "korv-stations-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        dir = pattern;
    }
    fs::create_directories(dir);
    fs::current_path(dir);
    if (!prepare(o)) {
        std::fprintf(stderr, "cannot prepare the tables in %s\n", dir.c_str());
        return 2;
    }

    std::vector<Station> stations;
    for (int i = 0; i < o.processes; ++i)
        stations.push_back(spawn(o, i));
    if (o.longCommitMs > 0)
        stations.push_back(spawn(o, o.processes, true));
    Tally total;
    long longCommits = 0;
    int failedStations = 0;
    for (Station& station : stations) {
        const std::string output = station.output >= 0 ? readAll(station.output) : std::string();
        int status = -1;
        if (station.pid > 0)
            ::waitpid(station.pid, &status, 0);
        if (station.pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failedStations;
        std::istringstream words(output);
        for (std::string kind, name; words >> kind >> name;) {
            long count = 0;
            words >> count;
            if (kind == "long")
                longCommits += count;
            else
                (kind == "ack" ? total.acknowledged : total.conflicts)[name] += count;
        }
    }

    // What is stored now.
    long acknowledged = 0, lost = 0, added = 0, outOfStep = 0, unreadable = 0;
    for (const auto& [prefix, count] : total.acknowledged)
        acknowledged += count;
    {
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        core::Tables& t = core::tables();
        std::map<std::string, std::string> finalText;
        st::TableFile& anrede = t.file(core::TableId::Anrede);
        if (anrede.open(core::SharedOpenMode) == 0) {
            anrede.set();
            while (anrede.next() == 0) {
                const std::string text = t.ANR.ANREDE.get();
                const auto counter = parseCounter(text);
                if (!counter) {
                    ++unreadable;
                    continue;
                }
                finalText[counter->first] = text;
                const long expected = total.acknowledged[counter->first];
                lost += std::max(0L, expected - counter->second);
                added += std::max(0L, counter->second - expected);
            }
            anrede.close();
        }
        if (int(finalText.size()) != o.records)
            unreadable += o.records - long(finalText.size());
        st::TableFile& adressen = t.file(core::TableId::Adressen);
        if (adressen.open(core::SharedOpenMode) == 0) {
            adressen.set();
            while (adressen.next() == 0) {
                const std::string text = t.ADR.ANREDE.get();
                const auto counter = parseCounter(text);
                if (!counter || finalText[counter->first] != text)
                    ++outOfStep;
            }
            adressen.close();
        }
    }
    if (ownDir) {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }

    std::printf("%d station processes x %d runtime threads, %s s, %d shared salutations\n", o.processes, o.threads,
                decimal(o.seconds).c_str(), o.records);
    if (o.longCommitMs > 0)
        std::printf("long commits of another station, %d ms each: %ld\n", o.longCommitMs, longCommits);
    std::printf("changes acknowledged: %ld\n", acknowledged);
    std::printf("lost updates: %ld\n", lost);
    std::printf("changes stored but not acknowledged: %ld\n", added);
    std::printf("addresses out of step with their salutation: %ld\n", outOfStep);
    std::printf("conflicts by code:");
    if (total.conflicts.empty())
        std::printf(" none");
    for (const auto& [code, count] : total.conflicts)
        std::printf(" %s=%ld", code.c_str(), count);
    std::printf("\n");
    if (failedStations || unreadable)
        std::printf("stations failed: %d, salutations unreadable or missing: %ld\n", failedStations, unreadable);
    const bool sound = failedStations == 0 && unreadable == 0 && lost == 0 && added == 0 && outOfStep == 0
        && acknowledged > 0;
    std::printf("%s\n", sound ? "no update lost" : "FAILED");
    return sound ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--processes N] [--threads N] [--seconds S] [--records N] [--dir FOLDER] "
                     "[--missing-tables] [--long-commits MS]\n",
                     argv[0]);
        return 2;
    }
    if (options->committer)
        return runLongCommits(*options);
    return options->station ? runStation(*options) : runCoordinator(*options);
}
