// Records every message box as "caption|text" while it lives, in place of
// showing it.
#pragma once

#include <string>
#include <vector>

#include "runtime/sys.h"

class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    // The boxes since the latest recorder was made.
    static std::vector<std::string>& boxes();

private:
    SysMessageBoxHook previous;
};
