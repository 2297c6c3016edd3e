// The demo record writer: its text parsed and its file bytes packed.
#include "mkdemo/demo_write.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Both field sizes count a closing zero byte, so a name may fill at most one byte less.
constexpr size_t kPlayerField = 16;
constexpr size_t kMissionField = 36;
constexpr size_t kHeaderBytes = 68;
constexpr uint32_t kCodeMask = 0x7FFFFFFF;

// A 32-bit number: unsigned up to 0xFFFFFFFF, or negative down to INT32_MIN.
// Decimal unless it starts "0x": a leading zero is no octal prefix, so a
// frame written "010" is frame 10.
bool demo_Number(const std::string& word, bool mayBeNegative, uint32_t* out) {
    if (word.empty()) return false;
    const size_t digits = word[0] == '-' ? 1 : 0;
    // For "-0x10" the prefix is looked for after the sign. For a lone "-" the position equals the
    // length, which compare accepts.
    const int base = word.compare(digits, 2, "0x") == 0 || word.compare(digits, 2, "0X") == 0 ? 16 : 10;
    // The conversions set errno on overflow but do not clear it, so an old error would otherwise
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    if (word[0] == '-') {
        if (!mayBeNegative) return false;
        const long long v = std::strtoll(word.c_str(), &end, base);
        // A word without digits leaves end at its start, so the check for the closing zero refuses
        // it as well as trailing text.
        if (errno != 0 || *end != '\0' || v < INT32_MIN) return false;
        *out = static_cast<uint32_t>(static_cast<int32_t>(v));
        return true;
    }
    const unsigned long long v = std::strtoull(word.c_str(), &end, base);
    if (errno != 0 || *end != '\0' || v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool demo_IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Shifting the bytes out one by one gives little-endian order on any host. The buffer must already
// reach at + 4.
void demo_Put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::string demo_ParseSource(const std::string& text, const std::string& fileName, DemoSource* out) {
    *out = DemoSource{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool anyCommand = false;
    while (std::getline(lines, line)) {
        ++number;
        // Lines are split at "\n", so text with Windows line ends keeps a "\r" that would show up
        // in the error messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& key = words[0];
        // A repeated statement replaces the earlier value. Names are split at blanks, so one
        // holding a blank counts as two words and is refused.
        if (key == "player" || key == "mission") {
            if (words.size() != 2) return where + key + " takes one name";
            const size_t field = key == "player" ? kPlayerField : kMissionField;
            if (words[1].size() >= field)
                return where + "the name " + words[1] + " is longer than " + std::to_string(field - 1) + " bytes";
            if (!demo_IsBareName(words[1])) return where + "the name " + words[1] + " is not a bare file name";
            (key == "player" ? out->player : out->mission) = words[1];
            continue;
        }
        if (key == "player_words" || key == "mission_words") {
            uint32_t* w = key == "player_words" ? out->playerWords : out->missionWords;
            if (words.size() != 3 || !demo_Number(words[1], true, &w[0]) || !demo_Number(words[2], true, &w[1]))
                return where + key + " takes two 32-bit numbers";
            continue;
        }
        DemoCommand c{};
        if (words.size() != 5 || !demo_Number(words[0], false, &c.frame) || !demo_Number(words[1], false, &c.code) ||
            !demo_Number(words[2], true, &c.a) || !demo_Number(words[3], true, &c.b) ||
            !demo_Number(words[4], true, &c.c))
            return where + "not a statement: " + line;
        // The flag in bit 31 is dropped for this test alone, so 0x8000007F is refused as 127 while
        // accepted codes keep their flag.
        const uint32_t code = c.code & kCodeMask;
        if (code == 1 || code == 127) return where + "the code " + std::to_string(code) + " is never journaled";
        // Equal frames are allowed, so several commands can share one. The first command has no
        // predecessor, and back() must not be called on an empty list.
        if (anyCommand && c.frame < out->commands.back().frame)
            return where + "frame " + std::to_string(c.frame) + " comes after frame " +
                   std::to_string(out->commands.back().frame);
        out->commands.push_back(c);
        anyCommand = true;
    }
    // The mission is the one required statement; without a player line the name stays empty.
    if (out->mission.empty()) return fileName + ": no mission";
    return "";
}

std::vector<uint8_t> demo_Write(const DemoSource& source) {
    // Starting from zeros supplies the padding after both names.
    std::vector<uint8_t> bytes(kHeaderBytes + 20 * source.commands.size(), 0);
    // copy adds no closing zero, so the limit of one byte less than the field keeps the last byte
    // zero, even for a longer name in a hand-filled source.
    source.player.copy(reinterpret_cast<char*>(&bytes[0]), kPlayerField - 1);
    demo_Put32(&bytes, 16, source.playerWords[0]);
    demo_Put32(&bytes, 20, source.playerWords[1]);
    source.mission.copy(reinterpret_cast<char*>(&bytes[24]), kMissionField - 1);
    demo_Put32(&bytes, 60, source.missionWords[0]);
    demo_Put32(&bytes, 64, source.missionWords[1]);
    size_t at = kHeaderBytes;
    for (const DemoCommand& c : source.commands) {
        // The file puts the code before the frame, the reverse of the source text.
        for (const uint32_t v : {c.code, c.frame, c.a, c.b, c.c}) {
            demo_Put32(&bytes, at, v);
            at += 4;
        }
    }
    return bytes;
}
