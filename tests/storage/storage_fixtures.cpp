/*
 * Helpers that fill and read the test tables, plus ChildProcess. ChildProcess forks a second
 * process to act as another workstation, and that process signals the parent over a pipe once it
 * is ready.
 */
#include <sys/prctl.h>
#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace storagetest {

// An ASSERT failure returns from this helper only; the calling test goes on, already marked
// failed.
void createAndOpen(TableFile& file)
{
    ASSERT_EQ(file.create(), NoError) << FILEERROR();
    ASSERT_EQ(file.open(), NoError) << FILEERROR();
}

std::vector<std::int64_t> addPeople(TableFile& file, const std::vector<std::string>& names)
{
    auto& p = file.record<People>();
    std::vector<std::int64_t> records;
    int nr = 0;
    file.stream(); // one commit for the lot
    for (const auto& name : names) {
        p.clear();
        p.NR = ++nr;
        p.NAME = name;
        EXPECT_EQ(file.add(), NoError) << name;
        records.push_back(file.pointer());
    }
    EXPECT_EQ(file.flush(), NoError);
    return records;
}

void addNames(TableFile& file, const std::vector<NameRow>& rows)
{
    auto& n = file.record<Names>();
    for (const NameRow& row : rows) {
        n.LANGUAGE = row.language;
        n.SUBJECT = std::uint8_t(row.subject);
        n.NUMBER = std::uint8_t(row.number);
        n.TRANSLATION = row.translation;
        EXPECT_EQ(file.add(), NoError) << row.language << " " << row.subject << " " << row.number;
    }
}

std::vector<std::string> readNames(TableFile& file, bool forward)
{
    auto& p = file.record<People>();
    std::vector<std::string> names;
    while ((forward ? file.next() : file.previous()) == NoError)
        names.push_back(p.NAME.get());
    // The loop stops at the first error; only RecordNotAvailable counts as reaching the end of the
    // order.
    EXPECT_EQ(ERRORCODE(), RecordNotAvailable);
    return names;
}

} // namespace storagetest

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storagetest {

ChildProcess::ChildProcess(std::function<void(const std::function<void()>& ready)> body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Never outlive the test process.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, so no signal would ever come; in that
        // case the child leaves at once.
        if (::getppid() != parent)
            ::_exit(0);
        ::close(fds[0]);
        runtime::ThreadData data;
        runtime::ScopedThreadData use(data);
        const int writeFd = fds[1];
        // ready writes one byte, and the parent's read of that byte is what waitReady waits for.
        body([writeFd] {
            const char byte = 1;
            (void)!::write(writeFd, &byte, 1);
        });
        ::_exit(0);
    }
    ::close(fds[1]);
    readFd_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    kill();
    if (readFd_ >= 0)
        ::close(readFd_);
}

bool ChildProcess::waitReady()
{
    char byte = 0;
    // read returns 0 when the child exits without writing, since the parent closed its write end.
    // If pipe failed, readFd_ is -1 and this is false at once.
    return readFd_ >= 0 && ::read(readFd_, &byte, 1) == 1;
}

void ChildProcess::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Resetting pid_ makes later kill or wait calls, and the destructor, do nothing.
        pid_ = -1;
    }
}

int ChildProcess::wait()
{
    // The result is -1 when there is no child; otherwise it is the raw status from waitpid.
    int status = -1;
    if (pid_ > 0) {
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    return status;
}

} // namespace storagetest
