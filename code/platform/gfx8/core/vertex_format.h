// Vertex layouts from flexible vertex format codes and from vertex
// declarations (token streams ended by VSD_END).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx8/gfx8.h"

namespace gfx8 {

// Inputs of the fixed-function pipeline; a declaration names the same ones
// by register (v0 position ... v7 to v14 texture sets).
enum : uint8_t {
    VIN_POSITION = 0,
    VIN_BLENDWEIGHT = 1,
    VIN_BLENDINDICES = 2,
    VIN_NORMAL = 3,
    VIN_PSIZE = 4,
    VIN_DIFFUSE = 5,
    VIN_SPECULAR = 6,
    VIN_TEXCOORD0 = 7,
    VIN_POSITION2 = 15,
    VIN_NORMAL2 = 16,
};

inline constexpr uint32_t kMaxVertexElements = 17;
inline constexpr uint32_t kVertexConstantCount = 96;
inline constexpr uint32_t kMaxDeclarationTokens = 1024;

struct VertexElement {
    uint8_t input;    // VIN_* for a format code, the register for a declaration
    uint8_t type;     // VSDT_*
    uint16_t offset;  // bytes from the vertex start
};

struct VertexLayout {
    uint32_t fvf;  // 0 for a declaration
    uint32_t stride;
    uint32_t count;
    VertexElement elements[kMaxVertexElements];
    bool pretransformed;  // XYZRHW positions (FLOAT4)
};

struct VertexDeclaration {
    VertexLayout layout;
    // Constants the declaration loads when its shader is set.
    uint32_t constantMask[3];  // bit r: register r is loaded
    float constants[kVertexConstantCount][4];
};

// Bytes of one component set of a VSDT type; 0 for an unknown type.
uint32_t vfmt_TypeSize(uint32_t type);

// OK, or ERR_INVALIDCALL for a code without a position, with reserved bits
// set, more than eight texture sets or LASTBETA_UBYTE4 without weights.
int32_t vfmt_ParseFvf(uint32_t fvf, VertexLayout* out);
// The vertex size of a valid code, else 0.
uint32_t vfmt_FvfSize(uint32_t fvf);

// Reads at most `available` tokens. Only stream 0 exists; registers run
// below maxRegister; a register may be named once. OK or ERR_INVALIDCALL.
int32_t vfmt_ParseDeclaration(const uint32_t* tokens, size_t available, uint32_t maxRegister,
                              VertexDeclaration* out);

}  // namespace gfx8
