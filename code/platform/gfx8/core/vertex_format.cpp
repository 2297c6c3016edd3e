/*
 * Turns either description of a vertex, a format code or the token list of a shader declaration,
 * into one VertexLayout of elements with register, type and byte offset. Both parsers append
 * elements in memory order: the running stride becomes the offset of the next element and then
 * grows by the size from vfmt_TypeSize. The format parser writes its result only on success, while
 * the declaration parser fills it as it reads, so that result counts only when OK is returned. No
 * state is kept between calls.
 */
#include "platform/gfx8/core/vertex_format.h"

#include <cstring>

namespace gfx8 {

namespace {

// Bits of a format code that have no meaning.
constexpr uint32_t kFvfReserved = 0x001u | 0xE000u;

// The stride so far is the offset of the new element: after a FLOAT3 position at 0, a colour lands
// at 12 and the stride becomes 16.
void addElement(VertexLayout* l, uint8_t input, uint8_t type) {
    l->elements[l->count++] = {input, type, static_cast<uint16_t>(l->stride)};
    l->stride += vfmt_TypeSize(type);
}

}  // namespace

// 0 marks an unknown type, which vfmt_ParseDeclaration relies on to refuse it.
uint32_t vfmt_TypeSize(uint32_t type) {
    switch (type) {
        case VSDT_FLOAT1:
            return 4;
        case VSDT_FLOAT2:
            return 8;
        case VSDT_FLOAT3:
            return 12;
        case VSDT_FLOAT4:
            return 16;
        case VSDT_COLOR:
            return 4;
        case VSDT_UBYTE4:
            return 4;
        case VSDT_SHORT2:
            return 4;
        case VSDT_SHORT4:
            return 8;
        default:
            return 0;
    }
}

// The order of the additions below is the fixed order of fields in the vertex. Code 0x142 (XYZ,
// DIFFUSE, one texture set) gives position at 0, colour at 12, coordinates at 16 and a stride of
// 24.
int32_t vfmt_ParseFvf(uint32_t fvf, VertexLayout* out) {
    VertexLayout l{};
    l.fvf = fvf;
    const uint32_t position = fvf & FVF_POSITION_MASK;
    const uint32_t texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    if (fvf & kFvfReserved || position == 0 || texCount > 8) return ERR_INVALIDCALL;
    if (position == FVF_XYZRHW) {
        addElement(&l, VIN_POSITION, VSDT_FLOAT4);
        l.pretransformed = true;
    } else {
        addElement(&l, VIN_POSITION, VSDT_FLOAT3);
    }
    if (position >= FVF_XYZB1) {
        // Position codes rise by 2 for each blend value, so XYZB3 gives 3. With the UBYTE4 flag
        // the last one holds indices instead, leaving two weights as a FLOAT2 and then the four
        // index bytes.
        uint32_t betas = (position - FVF_XYZB1) / 2 + 1;
        const bool indexed = fvf & FVF_LASTBETA_UBYTE4;
        if (indexed) --betas;
        if (betas) addElement(&l, VIN_BLENDWEIGHT, static_cast<uint8_t>(VSDT_FLOAT1 + betas - 1));
        if (indexed) addElement(&l, VIN_BLENDINDICES, VSDT_UBYTE4);
    } else if (fvf & FVF_LASTBETA_UBYTE4) {
        return ERR_INVALIDCALL;
    }
    if (fvf & FVF_NORMAL) addElement(&l, VIN_NORMAL, VSDT_FLOAT3);
    if (fvf & FVF_PSIZE) addElement(&l, VIN_PSIZE, VSDT_FLOAT1);
    if (fvf & FVF_DIFFUSE) addElement(&l, VIN_DIFFUSE, VSDT_COLOR);
    if (fvf & FVF_SPECULAR) addElement(&l, VIN_SPECULAR, VSDT_COLOR);
    // Indexed by the two-bit size code of each set, where 0 means two floats and 3 means one. Set
    // 1 has its code in bits 18 and 19.
    static constexpr uint8_t kSetType[4] = {VSDT_FLOAT2, VSDT_FLOAT3, VSDT_FLOAT4, VSDT_FLOAT1};
    for (uint32_t i = 0; i < texCount; ++i)
        addElement(&l, static_cast<uint8_t>(VIN_TEXCOORD0 + i), kSetType[fvf >> (16 + 2 * i) & 3]);
    *out = l;
    return OK;
}

// 0 can stand for a bad code because a valid one holds at least a 12-byte position.
// Device::SetVertexShader uses this as its test.
uint32_t vfmt_FvfSize(uint32_t fvf) {
    VertexLayout l;
    return vfmt_ParseFvf(fvf, &l) == OK ? l.stride : 0;
}

// Token kinds in bits 29 to 31.
int32_t vfmt_ParseDeclaration(const uint32_t* tokens, size_t available, uint32_t maxRegister,
                              VertexDeclaration* out) {
    if (!tokens || !out) return ERR_INVALIDCALL;
    // Counts, stride and constant mask build up from zero below, so the clearing has to come
    // first.
    std::memset(out, 0, sizeof(*out));
    VertexLayout& l = out->layout;
    bool streamOpen = false;
    uint32_t seen = 0;  // registers already named
    size_t i = 0;
    while (i < available) {
        const uint32_t t = tokens[i++];
        switch (t >> 29) {
            case 0:  // nop
                if (t != 0) return ERR_INVALIDCALL;
                break;
            case 1:  // stream selector; only stream 0, no tessellator stream
                if (t & 0x10000000u || (t & 0x0FFFFFFFu) != 0 || streamOpen) return ERR_INVALIDCALL;
                streamOpen = true;
                break;
            case 2: {  // stream data
                if (!streamOpen) return ERR_INVALIDCALL;
                if (t & 0x10000000u) {
                    // A skip of 3 moves the next element on by 12 bytes without adding one.
                    l.stride += 4 * (t >> 16 & 0xF);
                    break;
                }
                const uint32_t reg = t & 0x1F, type = t >> 16 & 0xF;
                // The `seen` bits refuse a register named twice, and the count test keeps the
                // write below inside the element array.
                if (reg >= maxRegister || vfmt_TypeSize(type) == 0 || (seen & 1u << reg) ||
                    l.count == kMaxVertexElements)
                    return ERR_INVALIDCALL;
                seen |= 1u << reg;
                l.elements[l.count++] = {static_cast<uint8_t>(reg), static_cast<uint8_t>(type),
                                         static_cast<uint16_t>(l.stride)};
                l.stride += vfmt_TypeSize(type);
                break;
            }
            case 4: {  // constants, count x 4 floats follow
                const uint32_t count = t >> 25 & 0xF, address = t & 0x7F;
                // Both ends are checked before the loop: the registers must fit the table and the
                // floats must lie within the tokens. Two constants need 8 more tokens.
                if (address + count > kVertexConstantCount || i + 4 * static_cast<size_t>(count) > available)
                    return ERR_INVALIDCALL;
                for (uint32_t r = 0; r < count; ++r) {
                    std::memcpy(out->constants[address + r], &tokens[i], 16);
                    i += 4;
                    // The mask records which registers were given, so that SetVertexShader loads
                    // those alone.
                    out->constantMask[(address + r) / 32] |= 1u << ((address + r) % 32);
                }
                break;
            }
            case 5:  // extension data, skipped
                // If this passes the end, the loop stops and the declaration is refused for want
                // of an end token.
                i += t >> 24 & 0x1F;
                break;
            case 7:
                // The exact end token is the only way to OK; tokens after it are not read.
                if (t != VSD_END) return ERR_INVALIDCALL;
                return OK;
            default:  // tessellator and unknown kinds
                return ERR_INVALIDCALL;
        }
    }
    return ERR_INVALIDCALL;  // no end token
}

}  // namespace gfx8
