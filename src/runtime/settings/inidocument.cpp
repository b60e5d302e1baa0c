/*
 * Parses INI text into a list of lines, each keeping its own content and line ending, and rewrites
 * one key line at a time so that text() gives back everything else unchanged. parse splits the
 * text, keeps a leading byte-order mark apart, and picks the line ending that new lines will use.
 * value and setValue both find a header with findSection, then scan from it with findKey up to the
 * next header. The helpers above classify each line again on every lookup; no index is kept, so an
 * edit leaves nothing stale behind.
 */
#include "runtime/settings/inidocument.h"

#include "runtime/text/characters.h"

namespace runtime::settings {

namespace {

// Only spaces and tabs count as blanks here, the same two characters that writtenValue quotes for.
std::string_view trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool sameName(std::string_view a, std::string_view b)
{
    return text::upper(a) == text::upper(b);
}

// The section named by a header line "[name]", if the line is one.
std::optional<std::string_view> sectionName(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    // "[" alone is refused, "[]" gives an empty name and text after the first "]" is ignored; for
    // example "[ Main ] ; note" gives "Main".
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return std::nullopt;
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(trimmed.substr(1, close - 1));
}

bool isComment(std::string_view line)
{
    const std::string_view trimmed = trim(line);
    return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The key and the raw value of a "key=value" line, if the line is one.
std::optional<std::pair<std::string_view, std::string_view>> keyAndValue(std::string_view line)
{
    // Comments and headers are ruled out first, so "; a=b" and "[a=b]" never count as keys.
    if (isComment(line) || sectionName(line))
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = trim(line.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    // The value is left untrimmed; readValue trims and unquotes it.
    return std::make_pair(key, line.substr(equals + 1));
}

std::string readValue(std::string_view raw)
{
    std::string_view value = trim(raw);
    // For example ' "  x  " ' trims to '"  x  "' and reads as '  x  '; a lone '"' is too short and
    // stays as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string writtenValue(std::string_view value)
{
    // An empty value is written as nothing after "=". A value already wrapped in quotes gets one
    // more pair, so '"a"' is written '""a""' and readValue strips only the outer pair.
    const bool needsQuotes = !value.empty()
                             && (value.front() == ' ' || value.front() == '\t' || value.back() == ' '
                                 || value.back() == '\t' || (value.front() == '"' && value.back() == '"' && value.size() >= 2));
    if (needsQuotes)
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

} // namespace

IniDocument IniDocument::parse(std::string_view content)
{
    IniDocument document;
    // text() writes the mark back in front, so it never becomes part of the first line's content.
    if (content.substr(0, 3) == "\xEF\xBB\xBF") {
        document.byteOrderMark_ = "\xEF\xBB\xBF";
        content.remove_prefix(3);
    }
    std::size_t crlf = 0, lf = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const auto newline = content.find('\n', pos);
        // The loop runs only while pos < size, so this last piece is never empty and back() is
        // valid. Text that ends in "\n" adds no empty last Line.
        if (newline == std::string_view::npos) {
            // A carriage return at the very end ends the line (or is what is
            // left of a cut CR LF): it is no part of the last value.
            std::string_view last = content.substr(pos);
            const bool carriageReturn = last.back() == '\r';
            if (carriageReturn)
                last.remove_suffix(1);
            document.lines_.push_back(Line{std::string(last), carriageReturn ? "\r" : ""});
            break;
        }
        // The check newline > pos keeps an empty line from looking at the previous line's byte.
        // For example "a\r\nb\n" gives "a" with "\r\n" and "b" with "\n".
        const bool carriageReturn = newline > pos && content[newline - 1] == '\r';
        const std::size_t end = carriageReturn ? newline - 1 : newline;
        document.lines_.push_back(Line{std::string(content.substr(pos, end - pos)), carriageReturn ? "\r\n" : "\n"});
        (carriageReturn ? crlf : lf) += 1;
        pos = newline + 1;
    }
    // New lines follow the file's own habit; a new file gets the usual CR LF.
    if (lf > crlf)
        document.newLine_ = "\n";
    return document;
}

long IniDocument::findSection(std::string_view section) const
{
    // The first matching header wins.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (const auto name = sectionName(lines_[i].content); name && sameName(*name, section))
            return static_cast<long>(i);
    return -1;
}

long IniDocument::findKey(long header, std::string_view key, std::size_t& end) const
{
    long found = -1;
    // The scan goes on past a match to the next header, or to the end of the lines, so that `end`
    // is always set.
    std::size_t i = static_cast<std::size_t>(header) + 1;
    for (; i < lines_.size(); ++i) {
        if (sectionName(lines_[i].content))
            break;
        if (found < 0)
            if (const auto entry = keyAndValue(lines_[i].content); entry && sameName(entry->first, key))
                found = static_cast<long>(i);
    }
    end = i;
    return found;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const long header = findSection(trim(section));
    if (header < 0)
        return std::nullopt;
    std::size_t end;
    const long line = findKey(header, trim(key), end);
    if (line < 0)
        return std::nullopt;
    // keyAndValue cannot fail here, because findKey has just matched this line.
    return readValue(keyAndValue(lines_[static_cast<std::size_t>(line)].content)->second);
}

void IniDocument::setValue(std::string_view sectionText, std::string_view keyText, std::string_view value)
{
    const std::string_view section = trim(sectionText);
    const std::string_view key = trim(keyText);
    long header = findSection(section);
    if (header < 0) {
        // Without this, a file whose last line has no line ending would run into the new header.
        if (!lines_.empty())
            endLine(lines_.back());
        lines_.push_back(Line{"[" + std::string(section) + "]", newLine_});
        lines_.push_back(Line{std::string(key) + "=" + writtenValue(value), newLine_});
        return;
    }
    std::size_t end;
    const long line = findKey(header, key, end);
    if (line >= 0) {
        // Keep the key as the file spells it.
        auto& content = lines_[static_cast<std::size_t>(line)].content;
        // This cuts at the same first "=" that keyAndValue split on. The key and its blanks are
        // kept, but blanks after "=" are not: "Name = old" becomes "Name =new".
        content = content.substr(0, content.find('=') + 1) + writtenValue(value);
        return;
    }
    // After the section's last non-blank line, so blank lines between sections stay.
    std::size_t at = end;
    // The loop stops at the header, so at - 1 is always a valid index. For "[A]", "x=1", "",
    // "[B]", end is 3, at becomes 2, and the new key lands before the blank line.
    while (at > static_cast<std::size_t>(header) + 1 && trim(lines_[at - 1].content).empty())
        --at;
    endLine(lines_[at - 1]);
    lines_.insert(lines_.begin() + static_cast<long>(at), Line{std::string(key) + "=" + writtenValue(value), newLine_});
}

void IniDocument::endLine(Line& line) const
{
    // A lone "\r" becomes "\r\n" whatever newLine_ is; a line that already has a full ending is
    // left alone.
    if (line.ending.empty())
        line.ending = newLine_;
    else if (line.ending == "\r")
        line.ending = "\r\n";
}

std::string IniDocument::text() const
{
    std::string out = byteOrderMark_;
    for (const auto& line : lines_)
        out += line.content + line.ending;
    return out;
}

} // namespace runtime::settings
