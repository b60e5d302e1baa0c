/*
 * Gives the fuzz targets their shared failure check and a scratch folder for each process. expect
 * prints the broken property and aborts, so a run stops at the first one. scratchFolder makes its
 * folder once: under $KORV_FUZZ_SCRATCH when set, else in /dev/shm when writable, else in the
 * system temp directory. writeScratchFile writes each input there by name, replacing an earlier
 * file of the same name.
 */
#include "fuzzsupport.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fuzzsupport {

void expect(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "property failed: %s\n", what);
    // abort raises SIGABRT, which the fuzzer treats as a crash.
    std::abort();
}

void expect(bool condition, const std::string& what) { expect(condition, what.c_str()); }

const std::string& scratchFolder()
{
    // Never destroyed: the clean-up at exit runs after static destructors.
    static const std::string* folder = [] {
        // scripts/fuzz.sh names a folder it removes afterwards, also when a
        // crash skipped this process's own clean-up.
        const char* given = std::getenv("KORV_FUZZ_SCRATCH");
        std::error_code ec;
        const std::filesystem::path base =
            given && *given ? std::filesystem::path(given)
            : std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        // mkdtemp replaces the six trailing X with unique characters and needs a writable,
        // NUL-ended buffer, hence the copy into a vector.
        std::string pattern = (base / "korv-fuzz-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        expect(::mkdtemp(buffer.data()) != nullptr, "cannot create a scratch folder");
        auto* made = new std::string(buffer.data());
        // The exit handler calls scratchFolder again, which by then returns the folder already
        // made.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

std::string writeScratchFile(const std::string& name, std::string_view content)
{
    const std::string path = scratchFolder() + "/" + name;
    // O_TRUNC overwrites the previous input's file of the same name, and mode 0600 keeps it to
    // this user.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    expect(fd >= 0, "cannot write a scratch file");
    // write may take fewer bytes than asked, so the loop goes on until all are written. A result
    // of zero or below aborts.
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        expect(written > 0, "cannot write a scratch file");
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
    return path;
}

} // namespace fuzzsupport
