// Draw calls: the checks that keep every draw inside its buffers.
#include "platform/gfx8/core/bytes.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/report.h"

namespace gfx8 {

namespace {

// The last vertex used, start + count - 1, ends inside the buffer.
bool fitsVertices(uint64_t first, uint64_t count, uint32_t stride, uint32_t vertexSize, uint32_t length) {
    // The last vertex needs only its own bytes, not a full stride: three vertices from 0 with
    // stride 32 and size 24 need 2 * 32 + 24 = 88 bytes. count must be at least 1, which the
    // callers make sure of first.
    return (first + count - 1) * stride + vertexSize <= length;
}

// A size of 2 reads 16-bit indices; any other size is read as 32-bit.
uint32_t indexAt(const uint8_t* p, uint32_t size, uint64_t i) {
    return size == 2 ? rd16(p + 2 * i) : rd32(p + 4 * i);
}

// Strict mode: every index within [minIndex, minIndex + numVertices).
bool indicesInRange(const uint8_t* p, uint32_t size, uint32_t count, uint32_t minIndex,
                    uint32_t numVertices) {
    // The end is exclusive and 64-bit, so the sum cannot wrap. With minIndex 10 and numVertices 5,
    // indices 10 to 14 pass and 15 is reported. The scan stops at the first index outside the
    // range.
    const uint64_t end = static_cast<uint64_t>(minIndex) + numVertices;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = indexAt(p, size, i);
        if (v < minIndex || v >= end) {
            gfx8_Report("index %u at %u is outside the vertex range %u to %llu", v, i, minIndex,
                        static_cast<unsigned long long>(end - 1));
            return false;
        }
    }
    return true;
}

// Strict mode: fixed-function vertex blending that hardware vertex
// processing of these caps cannot do (software processing blends any).
void checkBlending(DeviceCore& c) {
    const DeviceState& s = c.state;
    const uint32_t blend = s.renderState[RS_VERTEXBLEND];
    // Only the one to three weight modes are of interest, and software processing lifts the
    // limits, so everything else returns early.
    if (blend < VBF_1WEIGHTS || blend > VBF_3WEIGHTS || s.renderState[RS_SOFTWAREVERTEXPROCESSING]) return;
    // The low bit tells the two kinds of handle apart: set for a created vertex shader record,
    // clear for a vertex format code. A record without code only declares a layout, so
    // fixed-function blending still applies to it.
    if (s.vertexShader & 1) {
        const VertexShaderRecord* r = core_VertexShader(&c.api, s.vertexShader);
        if (r && !r->code.empty()) return;  // a vertex shader ignores the blend states
    }
    // A vertex with n weights blends n + 1 matrices, so two weights need a device that blends
    // three. This only reports; the draw still goes ahead.
    if (blend + 1 > c.caps.MaxVertexBlendMatrices)
        gfx8_Report("vertex blending of %u matrices; the device blends %u", blend + 1,
                    c.caps.MaxVertexBlendMatrices);
    if (s.renderState[RS_INDEXEDVERTEXBLENDENABLE] && c.caps.MaxVertexBlendMatrixIndex == 0)
        gfx8_Report("indexed vertex blending without SOFTWAREVERTEXPROCESSING; the device has no matrix index");
}

// Hands an accepted draw on; a lost device accepts draws and draws nothing.
void submit(Device* dev, DeviceCore& c, const DrawCall& d) {
    // Both strict checks only report and neither stops the draw. The callers then note the call
    // and return OK whether or not the device was lost.
    if (c.strict && !c.state.inScene) gfx8_Report("draw outside BeginScene and EndScene");
    if (c.strict) checkBlending(c);
    if (c.loss == LossState::Operational) c.exec->Draw(dev, c.state, d);
}

// Zero marks a format that is not an index format, which DrawIndexedPrimitiveUP uses to refuse the
// call.
uint32_t indexSize(Format f) { return f == FMT_INDEX16 ? 2 : f == FMT_INDEX32 ? 4 : 0; }

}  // namespace

// Gives the vertices that a number of primitives uses, or the indices for indexed draws: 10 strip
// triangles use 12. Zero means the draw must be refused, and it covers an unknown type, no
// primitives and a count beyond 32 bits. The sum is 64-bit so that 2,000,000,000 list triangles
// are caught rather than wrapped.
uint32_t draw_VertexCount(uint32_t type, uint32_t primitives) {
    const uint64_t n = primitives;
    uint64_t v = 0;
    switch (type) {
        case PT_POINTLIST:
            v = n;
            break;
        case PT_LINELIST:
            v = 2 * n;
            break;
        case PT_LINESTRIP:
            v = n + 1;
            break;
        case PT_TRIANGLELIST:
            v = 3 * n;
            break;
        case PT_TRIANGLESTRIP:
        case PT_TRIANGLEFAN:
            v = n + 2;
            break;
        default:
            return 0;
    }
    // The test for no primitives is needed because the strip and fan formulas would otherwise give
    // 1 or 2.
    return primitives == 0 || v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
}

// Finds how many bytes the current vertex shader setting reads per vertex. A format code has its
// size computed, and a size of zero is refused; a shader handle takes the stride of its
// declaration. A handle of zero or one without a record fails.
int32_t DeviceCore::checkDrawState(uint32_t* vertexSize) {
    const uint32_t vs = state.vertexShader;
    if (vs == 0) return ERR_INVALIDCALL;
    if (!(vs & 1)) {
        *vertexSize = vfmt_FvfSize(vs);
        return *vertexSize ? OK : ERR_INVALIDCALL;
    }
    const VertexShaderRecord* r = core_VertexShader(&api, vs);
    if (!r) return ERR_INVALIDCALL;
    *vertexSize = r->declaration.layout.stride;
    return OK;
}

int32_t Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    const uint32_t nv = draw_VertexCount(type, primitiveCount);
    uint32_t vsize = 0;
    // The conditions run left to right, so vsize is filled in by the time they have all passed and
    // the range check below can use it.
    if (nv == 0 || primitiveCount > c.caps.MaxPrimitiveCount || c.checkDrawState(&vsize) != OK)
        return ERR_INVALIDCALL;
    // After one of the UP draws this fails until a stream is set again, because those calls unbind
    // the stream.
    if (!s.stream || s.streamStride == 0) return ERR_INVALIDCALL;
    if (!fitsVertices(startVertex, nv, s.streamStride, vsize, CoreAccess::Length(s.stream))) {
        if (c.strict) gfx8_Report("DrawPrimitive reads past the end of its vertex buffer");
        return ERR_INVALIDCALL;
    }
    submit(this, c,
           {.kind = DrawKind::Arrays,
            .primitiveType = type,
            .primitiveCount = primitiveCount,
            .vertexCount = nv,
            .startVertex = startVertex,
            .stride = s.streamStride});
    c.note(Method::DrawPrimitive, {type, startVertex, primitiveCount});
    return OK;
}

// Two ranges are checked: the indices must lie inside the index buffer, and the stated vertex
// range inside the vertex buffer. Index values themselves are read here only in strict mode.
int32_t Device::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                     uint32_t startIndex, uint32_t primitiveCount) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    const uint32_t ni = draw_VertexCount(type, primitiveCount);
    uint32_t vsize = 0;
    if (ni == 0 || numVertices == 0 || primitiveCount > c.caps.MaxPrimitiveCount ||
        c.checkDrawState(&vsize) != OK)
        return ERR_INVALIDCALL;
    if (!s.stream || s.streamStride == 0 || !s.indices) return ERR_INVALIDCALL;
    const uint32_t isz = indexSize(CoreAccess::ResourceFormat(s.indices));
    // Computed in 64 bits. Starting at index 6, a draw of 12 indices of 2 bytes needs a buffer of
    // 36 bytes.
    if ((static_cast<uint64_t>(startIndex) + ni) * isz > CoreAccess::Length(s.indices))
        return ERR_INVALIDCALL;
    // The base is added to the lowest index to find the first vertex: base 100 and minIndex 4
    // start at vertex 104.
    const uint64_t first = static_cast<uint64_t>(s.baseVertexIndex) + minIndex;
    if (!fitsVertices(first, numVertices, s.streamStride, vsize, CoreAccess::Length(s.stream))) {
        if (c.strict) gfx8_Report("DrawIndexedPrimitive vertex range leaves its vertex buffer");
        return ERR_INVALIDCALL;
    }
    // The indices are compared as stored, before the base is added, because minIndex is also given
    // without it.
    if (c.strict && !indicesInRange(CoreAccess::Bits(s.indices) + static_cast<size_t>(startIndex) * isz, isz,
                                    ni, minIndex, numVertices))
        return ERR_INVALIDCALL;
    submit(this, c,
           {.kind = DrawKind::Indexed,
            .primitiveType = type,
            .primitiveCount = primitiveCount,
            .vertexCount = numVertices,
            .minIndex = minIndex,
            .startIndex = startIndex,
            .indexCount = ni,
            .baseVertexIndex = s.baseVertexIndex,
            .stride = s.streamStride,
            .indexFormat = CoreAccess::ResourceFormat(s.indices)});
    c.note(Method::DrawIndexedPrimitive, {type, minIndex, numVertices, startIndex, primitiveCount});
    return OK;
}

// The vertices come from the caller's memory and travel by pointer in the draw call. The vertex
// shader setting must be valid, but no vertex buffer needs to be bound.
int32_t Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                uint32_t stride) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    const uint32_t nv = draw_VertexCount(type, primitiveCount);
    uint32_t vsize = 0;
    if (!vertices || stride == 0 || nv == 0 || primitiveCount > c.caps.MaxPrimitiveCount ||
        c.checkDrawState(&vsize) != OK)
        return ERR_INVALIDCALL;
    submit(this, c,
           {.kind = DrawKind::ArraysUP,
            .primitiveType = type,
            .primitiveCount = primitiveCount,
            .vertexCount = nv,
            .vertices = vertices,
            .stride = stride});
    // Drawing from user memory leaves stream 0 unset, as Direct3D 8 does. This follows submit
    // because the executor is handed the state along with the draw.
    DeviceCore::rebind<VertexBuffer>(s.stream, nullptr);
    s.streamStride = 0;
    c.note(Method::DrawPrimitiveUP, {type, primitiveCount, stride});
    return OK;
}

int32_t Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                       uint32_t primitiveCount, const void* indices, Format indexFormat,
                                       const void* vertices, uint32_t stride) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    const uint32_t ni = draw_VertexCount(type, primitiveCount);
    const uint32_t isz = indexSize(indexFormat);
    uint32_t vsize = 0;
    if (!vertices || !indices || stride == 0 || isz == 0 || ni == 0 || numVertices == 0 ||
        primitiveCount > c.caps.MaxPrimitiveCount || c.checkDrawState(&vsize) != OK)
        return ERR_INVALIDCALL;
    // Strict mode checks the caller's indices before submitting, so a refused call keeps its
    // bindings.
    if (c.strict && !indicesInRange(static_cast<const uint8_t*>(indices), isz, ni, minIndex, numVertices))
        return ERR_INVALIDCALL;
    submit(this, c,
           {.kind = DrawKind::IndexedUP,
            .primitiveType = type,
            .primitiveCount = primitiveCount,
            .vertexCount = numVertices,
            .minIndex = minIndex,
            .indexCount = ni,
            .vertices = vertices,
            .stride = stride,
            .indices = indices,
            .indexFormat = indexFormat});
    // Here the index buffer and the base vertex are cleared along with the stream, so the next
    // DrawIndexedPrimitive needs both buffers set again.
    DeviceCore::rebind<VertexBuffer>(s.stream, nullptr);
    DeviceCore::rebind<IndexBuffer>(s.indices, nullptr);
    s.streamStride = 0;
    s.baseVertexIndex = 0;
    c.note(Method::DrawIndexedPrimitiveUP,
           {type, minIndex, numVertices, primitiveCount, indexFormat, stride});
    return OK;
}

}  // namespace gfx8
