// The three global heaps for one test, released again at the end, with the
// system manager's heap sizes put back as they were.
#pragma once

#include <cstdint>

#include "runtime/sys.h"

class GlobalHeaps {
public:
    // Small sizes by default: no test needs the game's.
    explicit GlobalHeaps(uint32_t mainSize = 0x100000, uint32_t sysSize = 0x10000,
                         uint32_t tempSize = 0x40000);
    ~GlobalHeaps();
    GlobalHeaps(const GlobalHeaps&) = delete;
    GlobalHeaps& operator=(const GlobalHeaps&) = delete;
    bool ok;

private:
    SysMgrRecord saved;
};
