// The calls the fakes recorded, as strings, for comparing whole sequences.
#pragma once

#include <string>
#include <vector>

#include "fakes/fake_log.h"

inline std::vector<std::string> fake_Calls() {
    std::vector<std::string> calls;
    for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
    return calls;
}
