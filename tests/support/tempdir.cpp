/*
 * Creates a uniquely named empty folder under the system temporary directory with mkdtemp and
 * changes into it; the destructor changes back and deletes it. fileNamesIn lists the names of a
 * folder's entries.
 */
#include "tempdir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempDir::TempDir()
{
    std::error_code ec;
    // A failure leaves previous_ empty, and the destructor then stays where it is.
    previous_ = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path() / "korv-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = buffer.data();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ec);
    // A test may have made the folder read-only; give the rights back first.
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> fileNamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
