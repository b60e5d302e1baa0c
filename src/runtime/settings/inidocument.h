#pragma once
// The text of an INI file as lines, changed one key at a time.
//
// Everything that is not the key being written stays exactly as it was:
// other sections and keys, comments, blank lines, order, line endings and a
// byte-order mark. Sections and keys are found without regard to case
// (German letters included); the first section or key of a name wins when a
// hand-edited file holds it twice. Lines that are neither a section, a key
// nor a comment are kept and otherwise ignored.
//
// A value is read without the blanks around it and without one pair of
// enclosing double quotes; a value that needs its outer blanks or quotes is
// written in quotes so that it reads back as it was written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime::settings {

class IniDocument {
public:
    static IniDocument parse(std::string_view content);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // Replaces the key's line, or adds the key at the end of its section, or
    // adds the section at the end of the file.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    std::string text() const;

private:
    struct Line {
        std::string content; // without its line ending
        std::string ending;  // "\n", "\r\n"; for the last line also "\r" or ""
    };
    // Gives a last line a whole line end before a line is added after it.
    void endLine(Line& line) const;
    // Index of the section's header line, or -1.
    long findSection(std::string_view section) const;
    // Index of the key's line in the section starting at header, or -1; sets
    // `end` to the index after the section's last line.
    long findKey(long header, std::string_view key, std::size_t& end) const;

    std::string byteOrderMark_;
    std::vector<Line> lines_;
    std::string newLine_ = "\r\n";
};

} // namespace runtime::settings
