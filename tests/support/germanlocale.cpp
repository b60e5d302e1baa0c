/*
 * Puts a test under de_DE.UTF-8 and restores everything in its destructor. The constructor saves
 * LANG, LC_ALL, the C library locale and Qt's default QLocale, then sets the environment. It
 * creates a QCoreApplication only when none exists, and applies the locale to both the C library
 * and Qt. Success is judged by the C library's decimal point being a comma.
 */
#include "germanlocale.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value)
{
    // A variable that was unset before is unset again, not set to an empty string.
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

GermanLocale::GermanLocale()
    : language_(environment("LANG")), all_(environment("LC_ALL")),
      cLocale_(std::setlocale(LC_ALL, nullptr)), qtLocale_(std::make_unique<QLocale>())
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Qt applies the environment's locale only when it first starts in the
    // process; after that, or once another test has put it back, do it again.
    std::setlocale(LC_ALL, "");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    active_ = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    if (!active_)
        ADD_FAILURE() << "the locale de_DE.UTF-8 is not installed; scripts/install-deps.sh generates it";
}

GermanLocale::~GermanLocale()
{
    // The application created here, if any, goes first, before the locales it started under are
    // restored.
    application_.reset();
    QLocale::setDefault(*qtLocale_);
    restore("LANG", language_);
    restore("LC_ALL", all_);
    std::setlocale(LC_ALL, cLocale_.c_str());
}

} // namespace testsupport
