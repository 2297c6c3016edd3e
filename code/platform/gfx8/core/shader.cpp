// Vertex and pixel shaders: handles, declarations, code blocks, constants.
#include <cstring>
#include <string>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/shader/ir.h"

namespace gfx8 {

namespace {

// Handles are odd: (slot << 1) | 1, so they never look like an FVF code.
uint32_t handleOf(size_t slot) { return static_cast<uint32_t>(slot << 1 | 1); }

// Turns a handle back into its record: 5 is odd, so it names slot 2. An even value (0 or a format
// code), a slot past the table and a deleted record all give null. The pointer goes into the
// vector, so it holds only until the table grows.
template <class T>
T* recordOf(std::vector<T>& table, uint32_t handle) {
    if (!(handle & 1)) return nullptr;
    const size_t slot = handle >> 1;
    return slot < table.size() && table[slot].live ? &table[slot] : nullptr;
}

// A slot for a new shader: the first free one, or a new one below the cap.
template <class T>
T* freeSlot(std::vector<T>& table, uint32_t* handle) {
    // Slots of deleted shaders are taken first, so a handle value can come back: once slot 0 is
    // freed, the next shader is given handle 1 again. The slot counts as free until the caller
    // sets `live`.
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i].live) {
            *handle = handleOf(i);
            return &table[i];
        }
    // Reached only when each slot is live, so the table size is the number of live shaders here.
    if (table.size() >= kMaxShaders) {
        gfx8_Note("Too many shaders (max is %i)", static_cast<int>(kMaxShaders));
        return nullptr;
    }
    // Growing may move the records; pointers taken from recordOf before this must not be used
    // after it.
    table.emplace_back();
    *handle = handleOf(table.size() - 1);
    return &table.back();
}

// A code block: the version token (its high half `kind`, its low half at
// most `maxVersion`), then its byte size. OK with the words copied.
int32_t copyCode(const uint32_t* function, uint32_t kind, uint32_t maxVersion, std::vector<uint32_t>* out) {
    // With kind 0xFFFE0000 and maxVersion 0x0101, the token 0xFFFE0101 passes, 0xFFFE0102 is too
    // new and 0xFFFE0000 has no version.
    const uint32_t version = function[0];
    if ((version & 0xFFFF0000u) != kind || (version & 0xFFFF) == 0 || (version & 0xFFFF) > maxVersion)
        return ERR_INVALIDCALL;
    const uint32_t bytes = function[1];
    // The size counts the two header words, hence at least 8, and must be whole words because it
    // is divided by 4 below. The cap bounds the copy before anything is allocated.
    if (bytes < 8 || bytes % 4 || bytes > kMaxShaderCodeBytes) return ERR_INVALIDCALL;
    // The words are checked as they are copied: nothing past the block is read.
    std::vector<uint32_t> words(function, function + bytes / 4);
    // Decoding serves only as a test here: the program is dropped and the raw words are what the
    // record keeps.
    shader::Program program;
    std::string why;
    if (!shader::ir_Decode(words.data(), words.size(), &program, &why)) {
        gfx8_Note("%s shader refused: %s", kind == 0xFFFF0000u ? "pixel" : "vertex", why.c_str());
        return ERR_INVALIDCALL;
    }
    *out = std::move(words);
    return OK;
}

// Copies `count` registers of four floats (16 bytes each). `reg` is tested first so that size -
// reg cannot wrap, and reg + count is never formed, as it could overflow. With size 8 and reg 6, a
// count of 2 passes and 3 fails; reg 8 with count 0 passes and copies nothing.
int32_t setConstants(float (*table)[4], uint32_t size, uint32_t reg, const void* data, uint32_t count) {
    if (!data || reg > size || count > size - reg) return ERR_INVALIDCALL;
    std::memcpy(table[reg], data, static_cast<size_t>(count) * 16);
    return OK;
}

// Deletes a live shader; a current one is unset.
template <class T>
int32_t deleteShader(DeviceCore& c, std::vector<T>& table, uint32_t handle, uint32_t* current, bool pixel,
                     Method m) {
    T* r = recordOf(table, handle);
    if (!r) return ERR_INVALIDCALL;
    // The slot stays in the table, only marked free, because removing it would shift the slots
    // that other handles name.
    r->live = false;
    r->code.clear();
    // Without this the device state would go on naming a record that is gone, or a later shader
    // that got the same slot.
    if (*current == handle) *current = 0;
    c.exec->DeleteShader(pixel, handle);
    c.note(m, {handle});
    return OK;
}

// Same range rule as setConstants, with the copy going the other way.
int32_t getConstants(const float (*table)[4], uint32_t size, uint32_t reg, void* data, uint32_t count) {
    if (!data || reg > size || count > size - reg) return ERR_INVALIDCALL;
    std::memcpy(data, table[reg], static_cast<size_t>(count) * 16);
    return OK;
}

}  // namespace

// Null for 0, for a format code and for a deleted shader. The result points into the table, so
// don't keep it across a CreateVertexShader call.
const VertexShaderRecord* core_VertexShader(Device* d, uint32_t handle) {
    return recordOf(CoreAccess::Core(d)->vertexShaders, handle);
}

const PixelShaderRecord* core_PixelShader(Device* d, uint32_t handle) {
    return recordOf(CoreAccess::Core(d)->pixelShaders, handle);
}

int32_t Device::CreateVertexShader(const uint32_t* declaration, const uint32_t* function, uint32_t* handle,
                                   uint32_t usage) {
    DeviceCore& c = *core_;
    // Software processing is the one usage bit accepted. A call refused here leaves *handle
    // untouched, while a later failure leaves it 0.
    if (!declaration || !handle || (usage & ~USAGE_VS_SOFTWAREPROCESSING)) return ERR_INVALIDCALL;
    *handle = 0;
    VertexDeclaration decl;
    // The register limit is exclusive: with shader code the declaration may name registers 0 to
    // 15, without it register 16 as well.
    if (vfmt_ParseDeclaration(declaration, kMaxDeclarationTokens, function ? 16 : 17, &decl) != OK)
        return ERR_INVALIDCALL;
    std::vector<uint32_t> code;
    if (function) {
        // Software vertex processing runs vs.1.1 whatever the hardware has.
        const bool software = (c.creation.BehaviorFlags & CREATE_SOFTWARE_VERTEXPROCESSING) ||
                              (usage & USAGE_VS_SOFTWAREPROCESSING);
        const uint32_t max = software ? 0x0101 : c.caps.VertexShaderVersion & 0xFFFF;
        if (copyCode(function, 0xFFFE0000u, max, &code) != OK) return ERR_INVALIDCALL;
    }
    // The slot is taken only after the declaration and code have passed, so refused input uses
    // none up.
    uint32_t h = 0;
    VertexShaderRecord* r = freeSlot(c.vertexShaders, &h);
    if (!r) return ERR_OUTOFMEMORY;
    // Each field is written again because the slot may have belonged to a deleted shader. With no
    // function, `code` is empty. The record is complete before its handle goes to CreateShader.
    r->live = true;
    r->usage = usage;
    r->declaration = decl;
    r->code = std::move(code);
    *handle = h;
    c.exec->CreateShader(false, h);
    c.note(Method::CreateVertexShader, {h, usage, static_cast<uint32_t>(function != nullptr)});
    return OK;
}

int32_t Device::SetVertexShader(uint32_t handle) {
    DeviceCore& c = *core_;
    // An odd value must name a live shader. An even one is taken as a format code and must parse,
    // except 0, which is accepted as it is.
    if (handle & 1) {
        const VertexShaderRecord* r = core_VertexShader(this, handle);
        if (!r) return ERR_INVALIDCALL;
        const VertexDeclaration& d = r->declaration;
        // Constants in the declaration are loaded at each set, over whatever
        // SetVertexShaderConstant put in those registers; the others keep their values. Register
        // 33 is bit 1 of constantMask[1].
        for (uint32_t i = 0; i < kVertexConstantCount; ++i)
            if (d.constantMask[i / 32] & 1u << (i % 32))
                std::memcpy(c.state.vertexConstants[i], d.constants[i], 16);
    } else if (handle != 0 && vfmt_FvfSize(handle) == 0) {
        return ERR_INVALIDCALL;
    }
    c.state.vertexShader = handle;
    c.note(Method::SetVertexShader, {handle});
    return OK;
}

int32_t Device::GetVertexShader(uint32_t* handle) {
    if (!handle) return ERR_INVALIDCALL;
    *handle = core_->state.vertexShader;
    return OK;
}

int32_t Device::DeleteVertexShader(uint32_t handle) {
    DeviceCore& c = *core_;
    return deleteShader(c, c.vertexShaders, handle, &c.state.vertexShader, false, Method::DeleteVertexShader);
}

int32_t Device::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    DeviceCore& c = *core_;
    if (setConstants(c.state.vertexConstants, kVertexConstantCount, reg, data, count) != OK)
        return ERR_INVALIDCALL;
    // The byte count is worked out after setConstants has held `count` to the register table.
    c.note(Method::SetVertexShaderConstant, {reg, count}, data, count * 16);
    return OK;
}

int32_t Device::GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) {
    return getConstants(core_->state.vertexConstants, kVertexConstantCount, reg, data, count);
}

int32_t Device::CreatePixelShader(const uint32_t* function, uint32_t* handle) {
    DeviceCore& c = *core_;
    if (!function || !handle) return ERR_INVALIDCALL;
    *handle = 0;
    std::vector<uint32_t> code;
    // If the low half of the capability is 0, each pixel shader is refused, since copyCode takes
    // neither version 0 nor one above the maximum.
    if (copyCode(function, 0xFFFF0000u, c.caps.PixelShaderVersion & 0xFFFF, &code) != OK)
        return ERR_INVALIDCALL;
    uint32_t h = 0;
    PixelShaderRecord* r = freeSlot(c.pixelShaders, &h);
    if (!r) return ERR_OUTOFMEMORY;
    r->live = true;
    r->code = std::move(code);
    *handle = h;
    c.exec->CreateShader(true, h);
    c.note(Method::CreatePixelShader, {h});
    return OK;
}

int32_t Device::SetPixelShader(uint32_t handle) {
    DeviceCore& c = *core_;
    // 0 unsets the shader. Other even values fail in recordOf, as pixel shaders have no format
    // codes.
    if (handle != 0 && !core_PixelShader(this, handle)) return ERR_INVALIDCALL;
    c.state.pixelShader = handle;
    c.note(Method::SetPixelShader, {handle});
    return OK;
}

int32_t Device::GetPixelShader(uint32_t* handle) {
    if (!handle) return ERR_INVALIDCALL;
    *handle = core_->state.pixelShader;
    return OK;
}

int32_t Device::DeletePixelShader(uint32_t handle) {
    DeviceCore& c = *core_;
    return deleteShader(c, c.pixelShaders, handle, &c.state.pixelShader, true, Method::DeletePixelShader);
}

int32_t Device::SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    DeviceCore& c = *core_;
    if (setConstants(c.state.pixelConstants, kPixelConstantCount, reg, data, count) != OK)
        return ERR_INVALIDCALL;
    c.note(Method::SetPixelShaderConstant, {reg, count}, data, count * 16);
    return OK;
}

int32_t Device::GetPixelShaderConstant(uint32_t reg, void* data, uint32_t count) {
    return getConstants(core_->state.pixelConstants, kPixelConstantCount, reg, data, count);
}

}  // namespace gfx8
