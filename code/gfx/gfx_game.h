// What the graphics layer reads of the game it draws. The layer knows no
// game subsystem: the game fills this one record at start-up
// (gfx_InstallGame) and the layer reads its values through it. Until then,
// and after gfx_ResetGame, it answers as a game without a world: every
// register reads 0 and takes no write, every wave is 0, an owner is neither
// dead nor carried and each of its parts is visible, a virtual point is
// already a pixel, and no group is blended on the processor.
//
// The evaluators of animated values read it per light and per material
// every frame: the registers are a table read in place, and nothing here
// allocates.
#pragma once

#include <cstdint>

#include "gfx/vertex_formats.h"
#include "platform/gfx8/gfx8.h"

struct DCB;
struct WaveTable;

struct GfxGame {
    // The control registers, signed 16.16 (65536 = 1.0), that models and
    // lights read by index while they are drawn: registerCount of them.
    int32_t* registers = nullptr;
    int32_t registerCount = 0;
    // The registers the lights write: a light's flicker, set before its
    // animated colour is read, and the first of the four light switches,
    // set each frame.
    int32_t flickerRegister = -1;
    int32_t lightSwitchRegister = -1;
    // A register's index by name, ignoring case; 0 when no register has it.
    // The model load resolves its models' register names with it.
    int32_t (*findRegister)(const char* name) = nullptr;
    // The shared waveforms: a type (its low four bits) sampled from the
    // tables at an 8.8 phase (256 a period), 0 to 65280.
    const WaveTable* waves = nullptr;
    int32_t (*sampleWave)(const WaveTable* waves, uint32_t type, int32_t phase) = nullptr;
    // The environment's flicker ring (256 values, 0 to 65535) and the index
    // of its newest value.
    const int32_t* flickerRing = nullptr;
    const uint32_t* flickerNewest = nullptr;
    // What the faces and the glows ask of the object that owns them: 1 when
    // it is dead, when another carries it, when its visibility word of this
    // frame has the part's bit (or it has none); else 0.
    int32_t (*ownerDead)(const DCB* owner) = nullptr;
    int32_t (*ownerCarried)(const DCB* owner) = nullptr;
    int32_t (*ownerPartVisible)(const DCB* owner, int32_t part) = nullptr;
    // A point of the virtual 1024 x 768 screen to the pixels of the canvas
    // the game's text is placed on, in place.
    void (*virtualToScreen)(int32_t* x, int32_t* y) = nullptr;
    // count skinned vertices blended on the processor through their bones'
    // matrices into the fixed-function layout.
    void (*skinVertices)(const SkinVertexIn* in, SkinVertexOut* out, int32_t count,
                         const gfx8::Matrix* bones) = nullptr;
};
// Process lifetime: installed once at start-up, emptied by the layer's
// process reset.
extern GfxGame gfx_Game;
void gfx_InstallGame(const GfxGame& game);
void gfx_ResetGame();

// A register's value; 0 for a number past the table.
inline int32_t gfx_ReadRegister(uint32_t index) {
    const GfxGame& g = gfx_Game;
    return index < static_cast<uint32_t>(g.registerCount) ? g.registers[index] : 0;
}
// Nothing for a number past the table.
inline void gfx_WriteRegister(int32_t index, int32_t value) {
    const GfxGame& g = gfx_Game;
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(g.registerCount)) g.registers[index] = value;
}
inline int32_t gfx_FindRegister(const char* name) {
    return gfx_Game.findRegister != nullptr && name != nullptr ? gfx_Game.findRegister(name) : 0;
}
inline int32_t gfx_SampleWave(uint32_t type, int32_t phase) {
    const GfxGame& g = gfx_Game;
    return g.sampleWave != nullptr ? g.sampleWave(g.waves, type, phase) : 0;
}
inline bool gfx_OwnerDead(const DCB* owner) {
    return owner != nullptr && gfx_Game.ownerDead != nullptr && gfx_Game.ownerDead(owner) != 0;
}
inline bool gfx_OwnerCarried(const DCB* owner) {
    return owner != nullptr && gfx_Game.ownerCarried != nullptr && gfx_Game.ownerCarried(owner) != 0;
}
inline bool gfx_OwnerPartVisible(const DCB* owner, int32_t part) {
    return gfx_Game.ownerPartVisible == nullptr || gfx_Game.ownerPartVisible(owner, part) != 0;
}
