// The fixed-function state key: everything about a draw's fixed-function
// state that changes the generated program, reduced so that state which
// cannot matter (arguments an operation does not read, stages after the
// first disabled one, coordinates of stages without a texture) does not
// make two keys differ. Values (matrices, colours, fog distances, the
// alpha reference) are uniforms and not part of the key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/core/core.h"

namespace gfx8::gl {

inline constexpr uint32_t kFfStages = 4;    // stages executed
inline constexpr uint32_t kFfLights = 8;    // lights that reach the program
inline constexpr uint32_t kFfMatrices = 16;  // world matrices indexed blending can pick
inline constexpr uint32_t kFfTexSets = 8;   // texture-coordinate sets of a vertex

// Which vertex inputs a layout has.
enum : uint8_t {
    FFIN_NORMAL = 0x01,
    FFIN_DIFFUSE = 0x02,
    FFIN_SPECULAR = 0x04,
};

// Material colour sources, after COLORVERTEX and the vertex's colours.
enum : uint8_t { FFSRC_MATERIAL = 0, FFSRC_COLOR1 = 1, FFSRC_COLOR2 = 2 };

enum : uint8_t {
    FFV_SPECULAR = 0x01,  // SPECULARENABLE (lit specular, specular add)
    FFV_LOCALVIEWER = 0x02,
    FFV_NORMALIZE = 0x04,
    FFV_RANGEFOG = 0x08,
    FFV_INDEXED = 0x10,  // INDEXEDVERTEXBLENDENABLE: the vertex's index bytes pick the blended matrices
};

// Where the fog factor comes from.
enum : uint8_t {
    FFFOG_NONE = 0,
    FFFOG_VERTEX = 1,         // computed per vertex (FOGVERTEXMODE) from eye depth or range
    FFFOG_SPECULARALPHA = 2,  // the vertex's specular alpha
    FFFOG_TABLE = 3,          // per pixel (FOGTABLEMODE) from interpolated eye depth
};

// Texture-coordinate generators (TEXCOORDINDEX bits 16 and up).
enum : uint8_t { FFGEN_PASSTHRU = 0, FFGEN_NORMAL = 1, FFGEN_POSITION = 2, FFGEN_REFLECTION = 3 };

enum : uint8_t { FFTEX_NONE = 0, FFTEX_2D = 1, FFTEX_CUBE = 2 };

// An operation the emulation does not carry out; the stage passes CURRENT on.
inline constexpr uint8_t kFfOpPass = 0xFE;

struct FfStageKey {
    uint8_t colorOp;      // TOP_*; stages end before the first DISABLE
    uint8_t alphaOp;      // TOP_*; DISABLE keeps the current alpha
    uint8_t colorArg[3];  // ARG0, ARG1, ARG2 (selector | COMPLEMENT | ALPHAREPLICATE); 0 when unread
    uint8_t alphaArg[3];
    uint8_t resultTemp;  // RESULTARG is TEMP
    uint8_t texture;     // FFTEX_*: the kind bound, when an argument reads it
    uint8_t coordSet;    // the set a pass-through reads
    uint8_t coordGen;    // FFGEN_*
    uint8_t coordSize;   // components of that set in the vertex, 0 when it has none
    uint8_t transform;   // TEXTURETRANSFORMFLAGS count (0 to 4), 0x10 when projected
};

struct FfKey {
    // Vertex half.
    uint8_t pretransformed;
    uint8_t inputs;   // FFIN_*
    uint8_t weights;  // blend weights read from the vertex (0 to 3); weights + 1 matrices blended,
                      // with FFV_INDEXED picked by the index bytes from kFfMatrices
    uint8_t lighting;
    uint8_t directional, point;  // among the first kFfLights enabled lights, by index
    uint8_t diffuseSource, specularSource, ambientSource, emissiveSource;  // FFSRC_*
    uint8_t vertexFlags;                                                   // FFV_*
    uint8_t fog;                                                           // FFFOG_*
    uint8_t fogFormula;  // FOG_EXP, FOG_EXP2 or FOG_LINEAR for the vertex and table sources
    // Fragment half.
    uint8_t stageCount;
    uint8_t specularAdd;
    uint8_t alphaFunc;  // CMP_*, 0 without an alpha test
    FfStageKey stages[kFfStages];
};
static_assert(sizeof(FfKey) == 16 + kFfStages * sizeof(FfStageKey));

// What the vertex layout offers the fixed-function program.
struct FfLayout {
    uint8_t pretransformed;
    uint8_t inputs;               // FFIN_*
    uint8_t weights;              // blend-weight components present (0 to 4)
    uint8_t indices;              // a UBYTE4 of blend indices at register 2
    uint8_t setSize[kFfTexSets];  // components of each texture set, 0 when absent
};

void ff_DescribeLayout(const VertexLayout& layout, FfLayout* out);

// The key of a draw: its state, its layout and the kinds of the textures
// bound. out is cleared first, so keys compare and hash as bytes.
void ff_BuildKey(const DeviceState& state, const FfLayout& layout, FfKey* out);

// The coordinate fields of stage i (set, generator, size, transform) as
// the stage's state and the layout give them; the rest of *k is kept.
void ff_StageCoordinates(const DeviceState& state, uint32_t stage, const FfLayout& layout, FfStageKey* k);

// Bit i: the operation reads argument i (ARG0, ARG1, ARG2).
uint32_t ff_ArgsRead(uint8_t op);

// The world matrices a key's program receives: those its index bytes can
// pick when indexed, else one per weight and one for the remainder.
inline uint32_t ff_MatrixCount(const FfKey& k) {
    return (k.vertexFlags & FFV_INDEXED) ? kFfMatrices : k.weights + 1u;
}

bool ff_KeyEqual(const FfKey& a, const FfKey& b);
size_t ff_KeyHash(const FfKey& k);

// The enabled lights that reach the program, directional ones first, each
// kind in index order; *directional of the count are directional.
uint32_t ff_ProgramLights(const DeviceState& state, const Light* out[kFfLights], uint32_t* directional);

}  // namespace gfx8::gl
