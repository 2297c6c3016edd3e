/*
 * Holds the option bits as one shared word, zero at start.
 */
#include "runtime/game_flags.h"

uint32_t game_Flags = 0;

void game_ResetFlags() { game_Flags = 0; }
