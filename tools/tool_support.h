// Shared by the format tools: their arguments and whole-file reads and
// writes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool tool_ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

inline bool tool_WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

inline void tool_AppendWord(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A whole text as a signed number (decimal, or hex with "0x"); false for
// anything else.
inline bool tool_ParseNumber(const std::string& text, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

// Paths, and at most one option that takes a 32-bit number (decimal, or hex
// with "0x"); false for anything else.
inline bool tool_ParseArgs(int argc, char** argv, const char* option, uint32_t* value, bool* given,
                           std::vector<std::string>* paths) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0 && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(argv[++i], &end, 0);
            if (!end || *end || v > UINT32_MAX) return false;
            *value = static_cast<uint32_t>(v);
            *given = true;
        } else if (argv[i][0] == '-') {
            return false;
        } else {
            paths->push_back(argv[i]);
        }
    }
    return true;
}
