#pragma once
// A temporary working folder for one test: created empty, made the current
// directory (table files are opened by relative name), and removed with
// everything in it afterwards, the previous directory restored.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A path inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The names of what a folder holds, sorted.
std::vector<std::string> fileNamesIn(const std::filesystem::path& folder);

} // namespace testsupport
