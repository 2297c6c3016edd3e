// Golden texts: what a test's output must be, kept in a file beside the
// test. Lines at the head of the file that start with '#' are its notes:
// never compared, and kept when a run with --update-goldens writes the file
// anew from what the test made. Header-only, so that the harnesses of every
// layer use it without linking anything of the core.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Whether the test binary was started with --update-goldens: then goldens
// are written from what the tests make instead of being compared.
inline bool golden_Updating() {
    for (const std::string& a : ::testing::internal::GetArgvs())
        if (a == "--update-goldens") return true;
    return false;
}

struct GoldenFile {
    bool found = false;
    std::string notes, text;
};

inline GoldenFile golden_Read(const std::string& path) {
    GoldenFile g;
    std::ifstream in(path, std::ios::binary);
    if (!in) return g;
    g.found = true;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string bytes = all.str();
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == '#') {
        const size_t end = bytes.find('\n', at);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    g.notes = bytes.substr(0, at);
    g.text = bytes.substr(at);
    return g;
}

// The golden's text as lines, without its notes.
inline std::vector<std::string> golden_Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(golden_Read(path).text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Holds text to the golden at path, byte for byte; updating, writes it
// there first. A failure names the first line that differs.
inline ::testing::AssertionResult golden_Matches(const std::string& path, const std::string& text) {
    GoldenFile g = golden_Read(path);
    if (golden_Updating()) {
        std::ofstream(path, std::ios::binary) << g.notes << text;
        g = golden_Read(path);
    }
    if (!g.found || g.text.empty())
        return ::testing::AssertionFailure()
               << "no golden text in " << path << " (run with --update-goldens)";
    if (g.text == text) return ::testing::AssertionSuccess();
    std::istringstream want(g.text), got(text);
    std::string w, a;
    int line = 1;
    for (;; ++line) {
        const bool hasWant = static_cast<bool>(std::getline(want, w));
        const bool hasGot = static_cast<bool>(std::getline(got, a));
        if (!hasWant && !hasGot)
            return ::testing::AssertionFailure() << "differs from " << path << " only in how its text ends";
        if (!hasWant || !hasGot || w != a) {
            return ::testing::AssertionFailure()
                   << "differs from " << path << " at line " << line
                   << " of its text:\n  golden: " << (hasWant ? w : "<end>")
                   << "\n  made:   " << (hasGot ? a : "<end>") << "\nwhole text made:\n"
                   << text;
        }
    }
}

// The same for lines, each ended by a line feed.
inline ::testing::AssertionResult golden_Matches(const std::string& path,
                                                 const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return golden_Matches(path, text);
}
