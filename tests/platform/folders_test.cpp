// Where a file name typed by hand lands: in the documents folder, under the
// home folder, or as given, with the extension a new file needs.
#include "runtime/platform/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/scopedenvironment.h"
#include "../support/tempdir.h"

using namespace runtime::platform;

namespace {

TEST(TypedFileName, LandsWhereAChosenFileWouldAndGetsItsExtension)
{
    testsupport::TempDir dir;
    const std::string home = (dir.path() / "home").string();
    const std::string documents = home + "/Documents";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(dir.path() / "config");
    testsupport::ScopedEnvironment homeVariable("HOME", home.c_str());
    testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", (dir.path() / "config").c_str());
    std::ofstream(documents + "/vorhanden") << "x";
    struct Case {
        std::string typed;
        std::string file;
    };
    const Case cases[] = {
        {"bericht", documents + "/bericht.pdf"},
        {"bericht   ", documents + "/bericht.pdf"},
        {"Listen/bericht", documents + "/Listen/bericht.pdf"},
        {"bericht.PDF", documents + "/bericht.PDF"},
        {"vorhanden", documents + "/vorhanden"}, // a file that is there keeps its name
        {".bericht", documents + "/.bericht.pdf"},
        {"~/bericht", home + "/bericht.pdf"},
        {"~", home},
        {"/tmp/bericht", "/tmp/bericht.pdf"},
        {"/tmp/liste.dat", "/tmp/liste.dat"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedFileName(c.typed, ".pdf"), c.file) << '"' << c.typed << '"';

    // Without a documents folder the home folder takes its place.
    std::filesystem::remove_all(documents);
    EXPECT_EQ(typedFileName("bericht", ".pdf"), home + "/bericht.pdf");
}

} // namespace
