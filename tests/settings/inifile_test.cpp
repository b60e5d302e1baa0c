/*
 * Tests GETINI and PUTINI against real files. Each test runs in a fresh temporary folder that is
 * made the current folder, so relative and backslash paths such as ".\\vmormin.ini" resolve inside
 * it. The cases cover defaults, case-insensitive lookup, keeping hand-made text, the limits on
 * names, values and paths, and damaged or unreadable files. They also cover rewrites that must
 * keep the file mode and leave no temporary files behind, and several processes writing at once.
 */
#include "runtime/settings/inifile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using runtime::settings::GETINI;
using runtime::settings::PUTINI;

namespace {

// Each test runs in a fresh working folder, as the program does in its own.
class SettingsFile : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in place, so it needs a writable buffer. Changing into the folder
    // is what makes relative settings paths land there. TearDown changes back before removing the
    // folder, and it passes an error_code so that a failed removal does not throw.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korv-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override
    {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Both helpers use binary mode, so CR LF and odd bytes are written and compared exactly as
    // given.
    static void write(const fs::path& path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Names in the folder other than the settings file and its lock file.
    std::vector<std::string> strayFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            // The lock file is expected to sit beside the settings file, so it is not counted as
            // stray. Any other name, such as a leftover temporary file, is.
            if (name != "vmormin.ini" && name != "vmormin.ini.lock")
                names.push_back(name);
        }
        return names;
    }

    fs::path folder_;
    fs::path previous_;
};

TEST_F(SettingsFile, MissingFileAnswersTheDefault)
{
    // A missing file gives back the default, whether it is empty or "7". Reading must not create
    // the file.
    EXPECT_EQ(GETINI("Main", "XPosit", "", ".\\vmormin.ini"), "");
    EXPECT_EQ(GETINI("Main", "XPosit", "7", ".\\vmormin.ini"), "7");
    EXPECT_FALSE(fs::exists("vmormin.ini"));
}

TEST_F(SettingsFile, WrittenValuesReadBackInTheCurrentFolder)
{
    // ".\\vmormin.ini" and "vmormin.ini" name the same file. The fourth write differs only in
    // case, so it replaces Main's XPosit instead of adding a section or key. A new file is written
    // with CR LF.
    ASSERT_TRUE(PUTINI("Main", "Maximize", "No", ".\\vmormin.ini"));
    ASSERT_TRUE(PUTINI("Main", "XPosit", "120", ".\\vmormin.ini"));
    ASSERT_TRUE(PUTINI("Adressen", "XPosit", "300", "vmormin.ini"));
    ASSERT_TRUE(PUTINI("main", "xposit", "130", ".\\vmormin.ini"));
    EXPECT_EQ(read("vmormin.ini"), "[Main]\r\nMaximize=No\r\nXPosit=130\r\n[Adressen]\r\nXPosit=300\r\n");
    EXPECT_EQ(GETINI("MAIN", "XPOSIT", "", ".\\vmormin.ini"), "130");
    EXPECT_EQ(GETINI("Main", "Width", "none", ".\\vmormin.ini"), "none");
    EXPECT_EQ(GETINI("Download", "XPosit", "none", ".\\vmormin.ini"), "none");
    EXPECT_TRUE(strayFiles().empty());

    fs::create_directory("sub");
    // The backslashes act as folder separators, so ".\\sub\\other.ini" is written to
    // sub/other.ini.
    ASSERT_TRUE(PUTINI("A", "B", "C", ".\\sub\\other.ini"));
    EXPECT_EQ(read("sub/other.ini"), "[A]\r\nB=C\r\n");
}

TEST_F(SettingsFile, HandEditedFileKeepsEverythingElse)
{
    // Hand-made text with LF ends, a comment, a blank line and a line without '='. The new key
    // goes right after XPosit=1, and everything else stays byte for byte.
    const std::string before = "; written by hand\n[Adressen]\nXPosit=1\n\n[Fremd]\nZeile ohne Gleichheitszeichen\n";
    write("vmormin.ini", before);
    ASSERT_TRUE(PUTINI("Adressen", "YPosit", "2", ".\\vmormin.ini"));
    EXPECT_EQ(read("vmormin.ini"),
              "; written by hand\n[Adressen]\nXPosit=1\nYPosit=2\n\n[Fremd]\nZeile ohne Gleichheitszeichen\n");
}

TEST_F(SettingsFile, Limits)
{
    // Names are limited to 64 characters, counted as characters rather than bytes: 64 'ä' are 128
    // bytes of UTF-8 and are still accepted. Names that are empty or blank, that contain ']', '='
    // or a line break, or keys that start like a comment or a section header, are refused. A '['
    // at the start of a section name and ";#" inside a key are accepted.
    const std::string name64(64, 'k'), name65(65, 'k');
    const std::string umlauts64 = [] {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += "ä";
        return s;
    }();
    struct Row {
        std::string section, key;
        bool accepted;
    };
    const Row rows[] = {
        {name64, "Key", true},  {"Section", name64, true},  {umlauts64, umlauts64, true},
        {name65, "Key", false}, {"Section", name65, false}, {umlauts64 + "ä", "Key", false},
        {"", "Key", false},     {"Section", "", false},     {"  ", "Key", false},
        {"A]B", "Key", false},  {"Section", "A=B", false},  {"Sec\ntion", "Key", false},
        {"Section", ";Key", false}, {"Section", " #Key", false}, {"Section", "[Key]", false},
        {"[Section", "Key;#", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.section + " / " + r.key);
        // A refused write returns false and stores nothing, so reading back gives the default.
        EXPECT_EQ(PUTINI(r.section, r.key, "v", "vmormin.ini"), r.accepted);
        EXPECT_EQ(GETINI(r.section, r.key, "default", "vmormin.ini"), r.accepted ? "v" : "default");
    }

    // Values: up to 1024 characters; longer ones are cut, line breaks refused.
    const std::string value1024(1024, 'v');
    // 1028 characters are written and 1024 are read back, so the value is cut while it is written.
    ASSERT_TRUE(PUTINI("Main", "Long", value1024 + "tail", "vmormin.ini"));
    EXPECT_EQ(GETINI("Main", "Long", "", "vmormin.ini"), value1024);
    std::string umlautValue;
    for (int i = 0; i < 1025; ++i)
        umlautValue += "ü";
    ASSERT_TRUE(PUTINI("Main", "Umlauts", umlautValue, "vmormin.ini"));
    // 1025 'ü' take 2050 bytes, and reading back 2048 bytes means exactly 1024 characters. The cut
    // therefore counts characters, not bytes.
    EXPECT_EQ(GETINI("Main", "Umlauts", "", "vmormin.ini"), umlautValue.substr(0, 2048));
    EXPECT_FALSE(PUTINI("Main", "Broken", "one\r\ntwo", "vmormin.ini"));
    EXPECT_EQ(GETINI("Main", "Broken", "default", "vmormin.ini"), "default");

    // A longer value typed into the file by hand is read cut as well.
    write("hand.ini", "[Main]\nLong=" + std::string(2000, 'x') + "\n");
    // A value typed by hand is cut when it is read: 2000 'x' come back as 1024.
    EXPECT_EQ(GETINI("Main", "Long", "", "hand.ini"), std::string(1024, 'x'));

    // File names: up to 260 characters.
    EXPECT_TRUE(runtime::settings::settingsFilePath(std::string(255, 'f') + "/abcd").has_value());
    EXPECT_FALSE(runtime::settings::settingsFilePath(std::string(256, 'f') + "/abcd").has_value());
    EXPECT_FALSE(runtime::settings::settingsFilePath("").has_value());
    EXPECT_FALSE(runtime::settings::settingsFilePath(".\\").has_value());
    EXPECT_EQ(runtime::settings::settingsFilePath(".\\vmormin.ini"), fs::path("vmormin.ini"));
    EXPECT_FALSE(PUTINI("Main", "Key", "v", std::string(261, 'f')));
}

TEST_F(SettingsFile, DamagedFileReadsAsEmptyAndIsReplacedOnWrite)
{
    // The length argument keeps the 20 bytes past the embedded NUL. The whole file then reads as
    // empty, so even the valid XPosit=5 is not found. The write moves the old bytes to
    // vmormin.ini.damaged and starts a new file.
    const std::string garbage = std::string("[Main]\nXPosit=5\n\0\x01\xFF\xFE", 20);
    write("vmormin.ini", garbage);
    EXPECT_EQ(GETINI("Main", "XPosit", "none", ".\\vmormin.ini"), "none");
    ASSERT_TRUE(PUTINI("Main", "YPosit", "6", ".\\vmormin.ini"));
    EXPECT_EQ(read("vmormin.ini"), "[Main]\r\nYPosit=6\r\n");
    EXPECT_EQ(read("vmormin.ini.damaged"), garbage);

    // 2 << 20 means 2097152 comment bytes after a valid key, and this file is also read as empty.
    write("huge.ini", "[Main]\nXPosit=5\n" + std::string(2 << 20, ';'));
    EXPECT_EQ(GETINI("Main", "XPosit", "none", "huge.ini"), "none");
}

TEST_F(SettingsFile, UnreadableFileIsNeverReplaced)
{
    // With a folder standing where the file should be, reads give the default, writes fail and the
    // folder is left as it is. A write into a missing folder fails the same way.
    fs::create_directory("vmormin.ini");
    EXPECT_EQ(GETINI("Main", "XPosit", "none", ".\\vmormin.ini"), "none");
    EXPECT_FALSE(PUTINI("Main", "XPosit", "1", ".\\vmormin.ini"));
    EXPECT_TRUE(fs::is_directory("vmormin.ini"));
    EXPECT_FALSE(PUTINI("Main", "XPosit", "1", ".\\missing-folder\\vmormin.ini"));
}

TEST_F(SettingsFile, WriteKeepsTheFileModeAndLeavesNoTemporaryFiles)
{
    // After the mode is set to 0640, twenty rewrites must keep it and must leave only the last
    // value, "19", with no temporary files.
    ASSERT_TRUE(PUTINI("Main", "A", "1", "vmormin.ini"));
    ASSERT_EQ(::chmod("vmormin.ini", 0640), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(PUTINI("Main", "A", std::to_string(i), "vmormin.ini"));
    struct stat info {};
    ASSERT_EQ(::stat("vmormin.ini", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(GETINI("Main", "A", "", "vmormin.ini"), "19");
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(SettingsFile, TemporaryFileLeftByACrashIsRemovedByTheNextWrite)
{
    ASSERT_TRUE(PUTINI("Main", "A", "1", "vmormin.ini"));
    // A file named like a temporary file with a process number and a counter is removed by the
    // next write, and its half-written content is never read. A file that only shares the prefix
    // is left alone.
    write("vmormin.ini.tmp-4242-0", "[Main]\nA=hal");
    write("vmormin.ini.other", "not ours");
    ASSERT_TRUE(PUTINI("Main", "B", "2", "vmormin.ini"));
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"vmormin.ini.other"});
    EXPECT_EQ(GETINI("Main", "A", "", "vmormin.ini"), "1");
}

// Two stations writing their own keys into one file at the same time must
// not lose each other's keys.
TEST_F(SettingsFile, ConcurrentWritersFromSeveralProcessesLoseNoKey)
{
    // The parent and two forked children make three writers. Writer 1 uses Station1, while writer
    // 2 and the parent both use Station0, so two processes change the same section. Each child
    // reports through its exit code, and _exit leaves out the handlers it inherited from the
    // parent.
    constexpr int kWriters = 3;
    constexpr int kKeys = 30;
    std::vector<pid_t> children;
    for (int writer = 1; writer < kWriters; ++writer) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = PUTINI("Station" + std::to_string(writer % 2), "Key" + std::to_string(writer) + "_" + std::to_string(k),
                            std::to_string(k), ".\\vmormin.ini") && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (int k = 0; k < kKeys; ++k)
        EXPECT_TRUE(PUTINI("Station0", "Key0_" + std::to_string(k), std::to_string(k), ".\\vmormin.ini"));
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 90 keys, 30 from each writer, must be there once every writer has finished. The default
    // "lost" marks any key that is missing.
    for (int writer = 0; writer < kWriters; ++writer)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(GETINI("Station" + std::to_string(writer % 2), "Key" + std::to_string(writer) + "_" + std::to_string(k),
                             "lost", ".\\vmormin.ini"),
                      std::to_string(k))
                << writer << " " << k;
}

} // namespace
