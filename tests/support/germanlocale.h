#pragma once
// Puts a test under the German locale the way the program meets it on a German
// desktop: the environment names de_DE.UTF-8 and Qt applies it when the
// application object starts, after which the C library writes and reads
// numbers with a decimal comma. Everything is put back afterwards.

#include <memory>
#include <optional>
#include <string>

class QCoreApplication;
class QLocale;

namespace testsupport {

class GermanLocale {
public:
    GermanLocale();
    ~GermanLocale();
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    // False, with a test failure recorded, when the locale is not installed
    // (scripts/install-deps.sh generates it).
    bool active() const { return active_; }

private:
    std::optional<std::string> language_, all_;
    std::string cLocale_;
    std::unique_ptr<QLocale> qtLocale_;
    std::unique_ptr<QCoreApplication> application_;
    bool active_ = false;
};

} // namespace testsupport
