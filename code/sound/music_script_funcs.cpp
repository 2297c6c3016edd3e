// The functions a music script calls by name: levels, random numbers and
// flag words.
#include <cstring>

#include "sound/music_local.h"
#include "sound/music_script.h"

namespace {

// Process lifetime, reset by music_ResetRandom.
uint32_t s_random = 0xBABEFACE;

// n must be 1 to 31: a count of 0 would shift right by 32, which C++ leaves undefined.
uint32_t rotl32(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Clamps before shifting, so 300 becomes 255 << 16, the same as kMusicFullLevel.
int32_t music_LevelOf(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v) << 16; }

int32_t fn_GEcho(const int32_t*, bool*) { return 0; }

int32_t fn_GGRnd(const int32_t* top, bool*) {
    // The state advances on every call, even when the range below turns out to be empty.
    s_random = rotl32(rotl32(s_random, 11) + s_random, 2);
    const uint32_t a = static_cast<uint32_t>(top[-1]);
    // Both ends are included: from 5 to 8 gives n = 4, and low bits of 10 give 5 + 10 % 4 = 7. n
    // wraps to 0 for the full 32-bit range, and the early return avoids a modulo by zero.
    const uint32_t n = static_cast<uint32_t>(top[0]) - a + 1;
    if (n == 0) return static_cast<int32_t>(a);
    return static_cast<int32_t>(a + (s_random & 0xFFFF) % n);
}

int32_t fn_GSV(const int32_t* top, bool*) {
    // Setting target along with level leaves no difference to fade across; GSDV moves target
    // alone.
    music_Stream.level = music_Stream.target = music_LevelOf(top[0]);
    return music_Stream.level;
}

int32_t fn_GSDV(const int32_t* top, bool*) {
    music_Stream.target = music_LevelOf(top[0]);
    return music_Stream.target;
}

int32_t fn_GFB(const int32_t*, bool*) {
    music_Stream.bytesLeft = 0;
    return 0;
}

// The flag word at the address (top[0]) and its mask (top[-1]).
uint8_t* music_FlagWord(const int32_t* top, bool writable, bool* fault) {
    // Sets the fault flag when the four bytes are not all inside a permitted region, and the
    // machine then ends the run.
    uint8_t* p = music_ScriptAccess(static_cast<uint32_t>(top[0]), 4, writable);
    if (p == nullptr) *fault = true;
    return p;
}

uint32_t music_Word(const uint8_t* p) {
    uint32_t w;
    // Script addresses need not be aligned, so the word is copied out instead of read through a
    // cast pointer.
    std::memcpy(&w, p, 4);
    return w;
}

int32_t fn_FSet(const int32_t* top, bool* fault) {
    uint8_t* p = music_FlagWord(top, true, fault);
    if (p == nullptr) return 0;
    const uint32_t w = music_Word(p) | static_cast<uint32_t>(top[-1]);
    std::memcpy(p, &w, 4);
    return static_cast<int32_t>(w);
}

int32_t fn_FClear(const int32_t* top, bool* fault) {
    uint8_t* p = music_FlagWord(top, true, fault);
    if (p == nullptr) return 0;
    const uint32_t w = music_Word(p) & ~static_cast<uint32_t>(top[-1]);
    std::memcpy(p, &w, 4);
    return static_cast<int32_t>(w);
}

int32_t fn_FIsSet(const int32_t* top, bool* fault) {
    const uint8_t* p = music_FlagWord(top, false, fault);
    const uint32_t mask = static_cast<uint32_t>(top[-1]);
    // Every bit of the mask must be set: word 6 with mask 3 gives 0, and a mask of 0 gives -1.
    return p != nullptr && (music_Word(p) & mask) == mask ? -1 : 0;
}

int32_t fn_FIsClear(const int32_t* top, bool* fault) {
    const uint8_t* p = music_FlagWord(top, false, fault);
    // Not the opposite of FIsSet: word 6 with mask 3 is 0 in both, as only one of the two bits is
    // set.
    return p != nullptr && (music_Word(p) & static_cast<uint32_t>(top[-1])) == 0 ? -1 : 0;
}

}  // namespace

// The last number is how many values opcode 64 requires on the stack, which is what makes reading
// top[-1] valid.
const MusicFunction music_Functions[9] = {
    {"GEcho", fn_GEcho, 1}, {"GGRnd", fn_GGRnd, 2}, {"GSV", fn_GSV, 1},
    {"GSDV", fn_GSDV, 1},   {"GFB", fn_GFB, 0},     {"FSet", fn_FSet, 2},
    {"FClear", fn_FClear, 2}, {"FIsSet", fn_FIsSet, 2}, {"FIsClear", fn_FIsClear, 2},
};

void music_ResetRandom() { s_random = 0xBABEFACE; }
