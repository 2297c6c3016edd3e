// Where a test finds the files a tool of the build wrote for it: the folder
// the build wrote them to, unless the environment names another (to try a
// test on other files without building). Absolute, so that a test may
// change its working folder and still find them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string fixture_Folder(const char* variable, const char* built) {
    const char* given = std::getenv(variable);
    return std::filesystem::absolute(given != nullptr && given[0] != '\0' ? given : built).string();
}
