// The music script's loaded image and its context, shared by its files
// (music_script.cpp: loading, the context, saved state and variables;
// music_script_run.cpp: the machine).
#pragma once

#include <cstdint>

#include "sound/music_script.h"

struct MusicScript {
    uint8_t* image;  // the whole file, a main-heap block
    uint32_t size;
    uint32_t routineCount;
    uint32_t routineTable;
    uint32_t functionCount;
    const MusicFunction* functions[kScriptMaxFunctions];  // null: not found
};

// Process lifetime: the one context, cleared by music_ResetScript. Its data
// block is one fixed buffer, so a variable's address never dangles.
struct MusicContext {
    const MusicScript* script;  // null: no routine runs
    MusicRoutine routine;
    uint32_t pc;  // from the routine record
    uint32_t label;
    int32_t eventPending;
    uint8_t event;
    alignas(4) uint8_t data[kScriptMaxData];
};
extern MusicContext music_Context;

// The routine record at base of the image, its offsets checked; false for
// one that does not fit the image.
bool music_ReadRoutine(const MusicScript& s, uint32_t base, MusicRoutine* out);
// The code position of label i (from the routine record), or false.
bool music_LabelPosition(const MusicScript& s, const MusicRoutine& r, uint32_t i, uint32_t* position);
