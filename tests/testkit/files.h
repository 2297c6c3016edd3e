// Files a test made or the code under test wrote, read back whole.
#pragma once

#include <string>

// Empty when the file cannot be read.
std::string readWholeFile(const std::string& path);
