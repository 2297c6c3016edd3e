/*
 * Source text goes in one line at a time: each line is turned into the 8-bit code page first and
 * then parsed, so the parser's comparisons and stored strings work on single bytes. The list of
 * sections is the state the lines share, and its last element is the section that new keys join.
 * Errors travel up as texts, with "" for success, and the outermost call puts file name and line
 * number in front. The writer then lays the finished list out as one image whose offsets are
 * computed before the first byte is put out. It makes no checks of its own and relies on the
 * parser to keep zero bytes out of the strings.
 */
#include "mkstrtab/strtab_write.h"

#include <cstring>

#include "tool_support.h"

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the code page has no character.
constexpr uint16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// U+0080 to U+009F fail here, because their byte values belong to the table's characters. U+20AC
// is found at i = 0 and gives byte 0x80; U+0081 matches no entry.
bool toByte(uint32_t code, char* out) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        *out = static_cast<char>(code);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == code) {
            *out = static_cast<char>(0x80 + i);
            return true;
        }
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value 0 to 15, or -1 for anything else, so a caller can test for a missing digit and a bad
// one alike.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text from line[*at] (the opening quote); *at ends after the
// closing one. "" or what is wrong.
std::string readQuoted(const std::string& line, size_t* at, std::string* out) {
    out->clear();
    for (size_t i = *at + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *at = i + 1;
            return "";
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape; the break leaves the loop and
        // ends in the missing-quote error.
        if (++i >= line.size()) break;
        switch (line[i]) {
            case '"':
                *out += '"';
                break;
            case '\\':
                *out += '\\';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            // Exactly two digits are taken, so \x41B is "A" followed by "B". The line is already
            // in the code page, so the value is stored as that byte: \x80 is the euro sign.
            case 'x': {
                const int hi = i + 1 < line.size() ? hexDigit(line[i + 1]) : -1;
                const int lo = i + 2 < line.size() ? hexDigit(line[i + 2]) : -1;
                if (hi < 0 || lo < 0) return "\\x wants two hexadecimal digits";
                // The table ends its strings with a zero byte, so one inside a text would cut it
                // short.
                if (hi == 0 && lo == 0) return "a text cannot hold a zero byte";
                *out += static_cast<char>(hi * 16 + lo);
                // This stops on the second digit; the loop's own step moves past it.
                i += 2;
                break;
            }
            default:
                return std::string("unknown escape \\") + line[i];
        }
    }
    return "a quoted text without its closing quote";
}

// Folds A to Z only, byte by byte and independent of the locale. Accented letters of the code page
// must match exactly, so two keys that differ only in an accented letter's case count as
// different.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One line that is not blank or a comment, already in the code page.
std::string parseLine(const std::string& line, std::vector<StrtabSection>* out) {
    // The caller has dropped blank lines, so a character that is not a blank exists and line[at]
    // and line[end - 1] are valid below.
    size_t at = 0;
    while (at < line.size() && isBlank(line[at])) ++at;
    size_t end = line.size();
    while (end > at && isBlank(line[end - 1])) --end;
    if (line[at] == '[') {
        // A lone "[" fails here too, since it is its own last character. Past this test the line
        // holds at least two characters, so end - at - 2 cannot wrap; "[]" gives an empty name.
        if (line[end - 1] != ']') return "a section line ends with \"]\"";
        std::string name = line.substr(at + 1, end - at - 2);
        while (!name.empty() && isBlank(name.front())) name.erase(0, 1);
        while (!name.empty() && isBlank(name.back())) name.pop_back();
        if (name.empty()) return "a section needs a name";
        for (const StrtabSection& s : *out)
            if (sameIgnoringCase(s.name, name)) return "section \"" + name + "\" again";
        out->push_back({name, {}});
        return "";
    }
    if (out->empty()) return "a text before the first section";
    std::string key;
    // readQuoted searches the whole line, but a closing quote is not a blank, so at comes back no
    // greater than end.
    if (line[at] == '"') {
        if (std::string e = readQuoted(line, &at, &key); !e.empty()) return e;
    } else {
        while (at < end && !isBlank(line[at]) && line[at] != '=') key += line[at++];
    }
    if (key.empty()) return "a text needs a key";
    while (at < end && isBlank(line[at])) ++at;
    // A bare key stops at the first blank, so "A B = x" fails here: after the blank comes "B" and
    // not "=".
    if (at >= end || line[at] != '=') return "\"=\" wanted after the key";
    ++at;
    while (at < end && isBlank(line[at])) ++at;
    std::string text;
    if (at < end && line[at] == '"') {
        if (std::string e = readQuoted(line, &at, &text); !e.empty()) return e;
        while (at < end && isBlank(line[at])) ++at;
        if (at < end) return "nothing may follow a quoted text";
    } else {
        // Backslashes and later quotes stay as they are. For "KEY =" at equals end, which gives an
        // empty text.
        text = line.substr(at, end - at);
    }
    StrtabSection& section = out->back();
    // Only the current section is searched; the same key may stand in another one.
    for (const auto& k : section.keys)
        if (sameIgnoringCase(k.first, key))
            return "key \"" + key + "\" again in section \"" + section.name + "\"";
    section.keys.emplace_back(std::move(key), std::move(text));
    return "";
}

void appendString(std::vector<uint8_t>* out, const std::string& s) {
    out->insert(out->end(), s.begin(), s.end());
    out->push_back(0);
}

}  // namespace

// Decodes one character at a time and stops at the first it cannot store; *out then holds the part
// before it. E2 82 AC, for example, becomes 2, then 0x82, then 0x20AC, which is byte 0x80.
bool strtab_ToCodePage(const std::string& utf8, std::string* out) {
    out->clear();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const int extra = lead < 0x80             ? 0
                          : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3
                                                  : -1;
        // Refuses a stray continuation byte as lead, and a sequence that runs past the end of the
        // string.
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) return false;
        // Strips the length marker from the lead byte: 5, 4 or 3 value bits remain for 1, 2 or 3
        // further bytes.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<uint8_t>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = code << 6 | (b & 0x3F);
        }
        static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        // C1 81 would decode to 0x41, below the 0x80 a two-byte form must reach, so it is refused.
        if (code < kLeast[extra] || code == 0)
            return false;  // overlong forms, and the zero that would cut a text
        char byte;
        if (!toByte(code, &byte)) return false;
        *out += byte;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Stops at the first bad line; *out then still holds what the earlier lines gave.
std::string strtab_ParseSource(const std::string& source, const std::string& fileName,
                               std::vector<StrtabSection>* out) {
    out->clear();
    size_t start = 0;
    for (int number = 1; start < source.size(); ++number) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string raw = source.substr(start, end - start);
        // For a last line without a line feed this is one past the size, which ends the loop.
        start = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        std::string line;
        // Conversion comes before the comment test, so a character outside the code page is an
        // error in a comment as well. A leading byte order mark fails the same way.
        if (!strtab_ToCodePage(raw, &line))
            return where + "not UTF-8, or a character Windows-1252 does not have";
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        if (std::string e = parseLine(line, out); !e.empty()) return where + e;
    }
    return "";
}

// For one section "Main" with one key and the text "Hi", the texts take 3 bytes after 32 bytes of
// header and entry; one pad byte brings the section table to offset 36.
std::vector<uint8_t> strtab_Write(const std::vector<StrtabSection>& sections) {
    uint32_t count = 0;
    for (const StrtabSection& s : sections) count += static_cast<uint32_t>(s.keys.size());
    std::vector<uint8_t> texts;
    std::vector<uint32_t> textAt;
    for (const StrtabSection& s : sections)
        for (const auto& k : s.keys) {
            // Offsets count from the start of the texts, not of the file.
            textAt.push_back(static_cast<uint32_t>(texts.size()));
            appendString(&texts, k.second);
        }
    while ((16 + 16 * count + texts.size()) % 4 != 0) texts.push_back(0);
    const uint32_t tableAt = 16 + 16 * count + static_cast<uint32_t>(texts.size());

    // After the pairs: the names, then the key lists one after the other.
    std::vector<uint8_t> names, keyLists;
    for (const StrtabSection& s : sections) appendString(&names, s.name);
    // Key list offsets count from the first pair, just after the section count: 8 bytes a pair,
    // then all names with their zeros. "Main" alone gives 8 + 5 = 13.
    const uint32_t listsFromPairs =
        8 * static_cast<uint32_t>(sections.size()) + static_cast<uint32_t>(names.size());
    std::vector<uint8_t> pairs;
    for (const StrtabSection& s : sections) {
        // Must be taken before this section's keys are appended, while the size is still the start
        // of its list.
        tool_AppendWord(&pairs, listsFromPairs + static_cast<uint32_t>(keyLists.size()));
        tool_AppendWord(&pairs, static_cast<uint32_t>(s.keys.size()));
        for (const auto& k : s.keys) appendString(&keyLists, k.first);
    }

    std::vector<uint8_t> out;
    tool_AppendWord(&out, 0);
    tool_AppendWord(&out, tableAt);
    tool_AppendWord(&out, 0);
    tool_AppendWord(&out, count);
    // Entries follow the same section and key order as the key lists, so the position of a key
    // across all lists is the number of its entry. Three zero words fill each entry to 16 bytes.
    for (uint32_t i = 0; i < count; ++i) {
        tool_AppendWord(&out, textAt[i]);
        for (int k = 0; k < 3; ++k) tool_AppendWord(&out, 0);
    }
    out.insert(out.end(), texts.begin(), texts.end());
    tool_AppendWord(&out, static_cast<uint32_t>(sections.size()));
    out.insert(out.end(), pairs.begin(), pairs.end());
    out.insert(out.end(), names.begin(), names.end());
    out.insert(out.end(), keyLists.begin(), keyLists.end());
    return out;
}
