// The music script ("SCR0") as its machine sees it: the loaded image with
// every offset checked at load, the one context of the playing music, and
// the functions a script calls by name. Addresses a script handles are
// 32-bit values in three regions: its data block (variables then locals,
// read and written), its image (constants, read only) and the context (its
// address can be pushed, never used).
#pragma once

#include <cstdint>

constexpr uint32_t kScriptDataBase = 0x10000000;
constexpr uint32_t kScriptImageBase = 0x20000000;
constexpr uint32_t kScriptContextAddress = 0x30000000;
constexpr uint32_t kScriptMaxData = 0x10000;  // variables and locals together
constexpr uint32_t kScriptValueStack = 256;
constexpr uint32_t kScriptCallStack = 32;
constexpr uint32_t kScriptRunOpcodes = 4096;
constexpr uint32_t kScriptFreeOpcodes = 32;  // then a run goes on only while the stack holds values
constexpr uint32_t kScriptMaxFunctions = 256;
constexpr uint32_t kScriptMaxSaved = 32;

// A function a script calls: top is its last argument (top[-1] the one
// before), args how many it takes; a fault (a bad address) ends the run.
using MusicScriptFn = int32_t (*)(const int32_t* top, bool* fault);
struct MusicFunction {
    char name[32];
    MusicScriptFn fn;
    uint32_t args;
};

// The names are looked up in this table from now on (exact, case kept).
void music_RegisterFunctions(const MusicFunction* table, uint32_t count);
const MusicFunction* music_FindFunction(const char* name);
// The program's nine: GEcho, GGRnd, GSV, GSDV, GFB, FSet, FClear, FIsSet, FIsClear.
extern const MusicFunction music_Functions[9];

// A routine record of the image, its offsets counted from the record.
struct MusicRoutine {
    uint32_t base;  // of the record in the image
    char name[16];
    uint32_t varBytes, localBytes;
    uint32_t code, labels, labelCount, startLabel, constants, constantCount, params, handler;
};

// A 32-bit script address as a place in the data block or the image: the
// bytes there, or null when bytes bytes from it are not all inside a region
// (writable: the data block only).
uint8_t* music_ScriptAccess(uint32_t address, uint32_t bytes, bool writable);

// The random state of GGRnd back to its start (0xBABEFACE).
void music_ResetRandom();
