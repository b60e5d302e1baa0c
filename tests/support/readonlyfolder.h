#pragma once
// A working folder as a user who may only read it finds it: the folder and
// every file in it lose their write permission, and when the tests run as
// the superuser, the calling thread gives up the rights that would override
// that (keeping them in reserve, so they come back). Everything is given
// back when the object goes.
//
//   ReadOnlyFolder readOnly(dir.path());
//   ASSERT_TRUE(readOnly.active());

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder))
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            struct stat info {};
            if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                files_.emplace_back(entry.path(), info.st_mode & 07777);
                ::chmod(entry.path().c_str(), info.st_mode & 0555);
            }
        }
        struct stat info {};
        if (::stat(folder_.c_str(), &info) != 0)
            return;
        folderMode_ = info.st_mode & 07777;
        ::chmod(folder_.c_str(), folderMode_ & 0555);
        active_ = ::geteuid() != 0 || setOverride(false);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            setOverride(true);
        ::chmod(folder_.c_str(), folderMode_);
        for (const auto& [path, mode] : files_)
            ::chmod(path.c_str(), mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether the folder is read-only to this thread now.
    bool active() const { return active_; }

private:
    // The rights of the superuser over other people's files, in effect or not.
    static bool setOverride(bool inEffect)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            if (inEffect)
                data[cap / 32].effective |= data[cap / 32].permitted & (1u << (cap % 32));
            else
                data[cap / 32].effective &= ~(1u << (cap % 32));
        }
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    std::filesystem::path folder_;
    std::vector<std::pair<std::filesystem::path, unsigned>> files_;
    unsigned folderMode_ = 0700;
    bool active_ = false;
};

} // namespace testsupport
