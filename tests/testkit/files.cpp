/*
 * Reads in binary mode, block by block until fread returns nothing, so bytes arrive unchanged.
 */
#include "testkit/files.h"

#include <cstdio>

std::string readWholeFile(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}
