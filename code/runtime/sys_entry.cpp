// Program entry. Until the start-up sequence exists the program only
// reports what it is and leaves.
#include <cstdio>

#include "runtime/math_fixed.h"

int main() {
    math_InitSineTable();
    std::printf("kestrel: engine runtime ready (math check sin(90) = 0x%X); no game states yet\n",
                static_cast<unsigned>(math_SineTable[256]));
    return 0;
}
