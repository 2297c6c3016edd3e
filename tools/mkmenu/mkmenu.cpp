// mkmenu: checks a menu source against the parser and the rules of the menu
// library's readers, and writes it for the game only when it is clean.
//
//   mkmenu IN OUT
//
// Each fault is printed as "IN:line: message"; then nothing is written and
// the exit status is 1. The rules: the source parses to its end (a block left
// open at the end is a fault too), a VERSION block passes, primitive names
// hold at most 31 characters, FILE names fit their field, a button, text or
// sprite names a WND read before it, a SCREEN names SCROLL templates read
// before it, and a STRING_RESOURCE names its FILE.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/menulib/mn2.h"
#include "tool_support.h"

namespace {

struct MenuCheck {
    std::string file;
    std::vector<std::string> faults;
    std::set<std::string> windows, templates;  // as the finds compare them
    bool halted = false;
};
MenuCheck g_check;

std::string check_Key(const char* name) {
    std::string key(mnu_Text(name), strnlen(mnu_Text(name), kMnuNameChars));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool check_Is(const char* text, const char* word) {
    const std::string a = check_Key(text), b = check_Key(word);
    return a == b && std::strlen(mnu_Text(text)) == std::strlen(word);
}

void check_Fault(uint32_t line, const std::string& what) {
    g_check.faults.push_back(g_check.file + ":" + std::to_string(line) + ": " + what);
}

// The keywords whose block names name primitives, and the width of their FILE.
struct KeywordRule {
    const char* keyword;
    bool named;
    int32_t fileChars;  // 0: no FILE
    bool inWindow;      // a child of the WND it names
};
constexpr KeywordRule kRules[] = {
    {"BUTTON", true, 0, true},
    {"ESCAPECB", true, 0, true},
    {"ENTERCB", true, 0, true},
    {"TEXT", true, 0, true},
    {"WND", true, 0, false},
    {"SCREEN", true, 0, false},
    {"CURSOR", true, 0, false},
    {"SPRITE", true, 0, true},
    {"FONT", true, kMnuFontFileChars, false},
    {"IMAGE", true, kMnuImageFileChars, false},
    {"RGB", true, 0, false},
    {"SCROLL", true, 0, false},
    {"LIST", true, 0, false},
    {"STRING_RESOURCE", false, kMnuStringFileChars, false},
    {"SOUND", false, kMnuSoundFileChars, false},
};

int32_t check_Block(const MN2Block* b) {
    const char* keyword = mnu_Text(b->keyword);
    const char* name = mnu_Text(b->name);
    if (check_Is(keyword, "VERSION")) {
        if (mnu_VersionBlockPasses(*b)) return 1;
        check_Fault(b->line,
                    "a VERSION block holds one pair VERSION of at most " + std::to_string(kMnuVersion));
        g_check.halted = true;
        return 0;
    }
    const KeywordRule* rule = nullptr;
    for (const KeywordRule& r : kRules)
        if (check_Is(keyword, r.keyword)) rule = &r;
    if (rule == nullptr) return 1;
    const std::string what = std::string(rule->keyword) + " " + name;
    if (rule->named && std::strlen(name) > kMnuNameChars)
        check_Fault(b->line,
                    what + ": the name is longer than " + std::to_string(kMnuNameChars) + " characters");
    bool hasFile = false;
    for (int32_t i = 0; i < b->count; ++i) {
        const char* key = mnu_Text(b->pairs[i].key);
        const char* value = mnu_Text(b->pairs[i].value);
        if (rule->fileChars != 0 && check_Is(key, "FILE")) {
            hasFile = hasFile || value[0] != '\0';
            if (std::strlen(value) > static_cast<size_t>(rule->fileChars))
                check_Fault(b->line, what + ": FILE " + value + " is longer than " +
                                         std::to_string(rule->fileChars) + " characters");
        }
        const bool names = value[0] != '\0' && !check_Is(value, "NULL");
        if (rule->inWindow && check_Is(key, "WND") && names && !g_check.windows.count(check_Key(value)))
            check_Fault(b->line, what + " names WND " + value + ", which is not read before it");
        if (check_Is(keyword, "SCREEN") && check_Is(key, "SCROLL") &&
            !g_check.templates.count(check_Key(value)))
            check_Fault(b->line, what + " names SCROLL " + value + ", which is not read before it");
    }
    if (check_Is(keyword, "STRING_RESOURCE") && !hasFile) check_Fault(b->line, what + " names no FILE");
    if (check_Is(keyword, "WND")) g_check.windows.insert(check_Key(name));
    if (check_Is(keyword, "SCROLL")) g_check.templates.insert(check_Key(name));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkmenu IN OUT\n", stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!tool_ReadFile(argv[1], &bytes) || bytes.size() > UINT32_MAX) {
        std::fprintf(stderr, "mkmenu: cannot read %s\n", argv[1]);
        return 1;
    }
    g_check.file = argv[1];
    std::vector<char> text(bytes.begin(), bytes.end());
    MN2Report report;
    mnu_ParseMN2(text.data(), static_cast<uint32_t>(text.size()), check_Block, &report);
    if (report.what[0] != '\0' && !g_check.halted) check_Fault(report.line, report.what);
    if (!g_check.faults.empty()) {
        for (const std::string& f : g_check.faults) std::fprintf(stderr, "%s\n", f.c_str());
        return 1;
    }
    if (!tool_WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "mkmenu: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
