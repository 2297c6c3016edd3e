// Draw calls: their checks, what UP draws leave behind, the strict index
// check, and clears on the null executor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx8_fixture.h"
#include "platform/gfx8/x/gfx8x.h"
#include "testkit/expect_calls.h"

using namespace gfx8;
using namespace gfx8::rec;

namespace {

// Remembers the draws the core handed on.
struct DrawLog : NullExecutor {
    const char* Name() const override { return "draws"; }
    // The DrawCall is copied, but the pointers in it still lead to the caller's memory. The stream
    // is kept as a plain pointer without a reference, so the log doesn't disturb the counts that
    // Refs reads.
    void Draw(Device*, const DeviceState& s, const DrawCall& d) override {
        draws.push_back(d);
        streams.push_back(s.stream);
    }
    std::vector<DrawCall> draws;
    std::vector<VertexBuffer*> streams;
};

class Gfx8Draw : public gfx8test::Gfx8Test {
protected:
    // Leaves an open scene with 16 vertices of 40 bytes (640 bytes) and 12 indices bound. The draw
    // log and the reports are cleared last, so tests count from zero.
    void SetUp() override {
        Gfx8Test::SetUp();
        rec.SetInner(&draws);
        Open();
        ASSERT_EQ(dev->CreateVertexBuffer(40 * 16, USAGE_WRITEONLY, 0x2C4, POOL_MANAGED, &vb), OK);
        ASSERT_EQ(dev->CreateIndexBuffer(2 * 12, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &ib), OK);
        uint8_t* p = nullptr;
        ASSERT_EQ(ib->Lock(0, 0, &p, 0), OK);
        // Four triangles: the first two use vertices 0 to 3 and the last two vertices 4 to 7. The
        // range cases of IndexedDrawChecks depend on this split.
        const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
        std::memcpy(p, idx, sizeof idx);
        ib->Unlock();
        dev->SetVertexShader(0x2C4);
        dev->SetStreamSource(0, vb, 40);
        dev->SetIndices(ib, 0);
        dev->BeginScene();
        draws.draws.clear();
        gfx8_ClearReports();
    }
    // Unbinds first so that the device drops its references, then gives up the fixture's own, and
    // closes the device last. dev is used without a null check, so a test that replaces the device
    // must leave an open one behind.
    void TearDown() override {
        dev->SetStreamSource(0, nullptr, 0);
        dev->SetIndices(nullptr, 0);
        vb->Release();
        ib->Release();
        Gfx8Test::TearDown();
    }
    DrawLog draws;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    // Four zeroed vertices of 40 bytes in plain memory, the source for UP draws.
    uint8_t tl[4][40] = {};
};

TEST_F(Gfx8Draw, DrawPrimitiveStaysInsideItsBuffer) {
    // The vertices a draw needs are 3n for a triangle list, n + 2 for a strip or fan, 2n for a
    // line list, n + 1 for a line strip and n for points. Start plus that number may reach 16 but
    // not pass it: the fan ends at 3 + 13 = 16, while a strip of 15 would need 17.
    const struct {
        uint32_t type, start, count;
        int32_t result;
        uint32_t vertices;
    } cases[] = {
        {PT_TRIANGLELIST, 0, 5, OK, 15},
        {PT_TRIANGLELIST, 1, 5, OK, 15},  // vertices 1 to 15 of 16
        {PT_TRIANGLELIST, 2, 5, ERR_INVALIDCALL, 0},
        {PT_TRIANGLESTRIP, 0, 14, OK, 16},
        {PT_TRIANGLESTRIP, 0, 15, ERR_INVALIDCALL, 0},
        {PT_TRIANGLEFAN, 3, 11, OK, 13},
        {PT_LINELIST, 0, 8, OK, 16},
        {PT_LINESTRIP, 0, 15, OK, 16},
        {PT_POINTLIST, 15, 1, OK, 1},
        {PT_POINTLIST, 16, 1, ERR_INVALIDCALL, 0},
        {PT_TRIANGLELIST, 0, 0, ERR_INVALIDCALL, 0},
        {7, 0, 1, ERR_INVALIDCALL, 0},
        {PT_TRIANGLELIST, 0xFFFFFFF0u, 1, ERR_INVALIDCALL, 0},
    };
    for (const auto& c : cases) {
        // Cleared for every case, so that the log holds one entry after a good draw and none after
        // a refused one.
        draws.draws.clear();
        EXPECT_EQ(dev->DrawPrimitive(c.type, c.start, c.count), c.result)
            << c.type << " " << c.start << " " << c.count;
        // An ASSERT, because the next check reads entry 0.
        ASSERT_EQ(draws.draws.size(), c.result == OK ? 1u : 0u);
        if (c.result == OK) {
            EXPECT_EQ(draws.draws[0].vertexCount, c.vertices);
        }
    }
}

TEST_F(Gfx8Draw, DrawsNeedAShaderAndAStream) {
    dev->SetVertexShader(0);
    EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 1), ERR_INVALIDCALL);
    dev->SetVertexShader(0x2C4);
    dev->SetStreamSource(0, nullptr, 0);
    EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 1), ERR_INVALIDCALL);
    // The stream is bound but has no stride, which the draw itself must refuse.
    dev->SetStreamSource(0, vb, 0);
    EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 1), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetStreamSource(0, vb, 256), ERR_INVALIDCALL);  // past MaxStreamStride
    // A declaration's stride is the vertex size that must fit.
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT4), VSD_REG(5, VSDT_FLOAT4), VSD_END};
    uint32_t h = 0;
    ASSERT_EQ(dev->CreateVertexShader(decl, nullptr, &h, 0), OK);
    dev->SetVertexShader(h);
    // A stride of 20 is shorter than the 32-byte vertex, so neighbours overlap and the last vertex
    // still needs its full 32 bytes.
    dev->SetStreamSource(0, vb, 20);
    EXPECT_EQ(dev->DrawPrimitive(PT_POINTLIST, 30, 1), OK);  // 30 x 20 + 32 = 632 <= 640
    // 31 x 20 + 32 = 652 runs past 640. Counting by the stride alone would give 640 and let it
    // through.
    EXPECT_EQ(dev->DrawPrimitive(PT_POINTLIST, 31, 1), ERR_INVALIDCALL);
}

TEST_F(Gfx8Draw, IndexedDrawChecks) {
    // A draw promises that its indices lie in [minIndex, minIndex + numVertices), before the base
    // is added. Triangles from index 6 on use 4 to 7: the range [4, 8) holds them, [0, 4) doesn't.
    // Starting at 6, three triangles would need 15 of the 12 indices. The reports column separates
    // refusals that also leave a message from silent ones.
    const struct {
        uint32_t base, minIndex, numVertices, startIndex, count;
        int32_t result;
        int reports;
    } cases[] = {
        {0, 0, 8, 0, 4, OK, 0},
        {8, 0, 8, 0, 4, OK, 0},               // base vertex 8: vertices 8 to 15
        {9, 0, 8, 0, 4, ERR_INVALIDCALL, 1},  // would read vertex 16
        {0, 4, 4, 6, 2, OK, 0},
        {0, 0, 4, 6, 2, ERR_INVALIDCALL, 1},  // indices 4 to 7 outside [0, 4)
        {0, 0, 8, 6, 3, ERR_INVALIDCALL, 0},  // past the end of the index buffer
        {0, 0, 0, 0, 1, ERR_INVALIDCALL, 0},
    };
    for (const auto& c : cases) {
        gfx8_ClearReports();
        draws.draws.clear();
        // The base vertex travels with the index buffer, not with the draw call.
        dev->SetIndices(ib, c.base);
        EXPECT_EQ(
            dev->DrawIndexedPrimitive(PT_TRIANGLELIST, c.minIndex, c.numVertices, c.startIndex, c.count),
            c.result)
            << c.base << " " << c.minIndex << " " << c.numVertices << " " << c.startIndex;
        EXPECT_EQ(gfx8_ReportCount(), static_cast<uint32_t>(c.reports));
        EXPECT_EQ(draws.draws.size(), c.result == OK ? 1u : 0u);
    }
    dev->SetIndices(nullptr, 0);
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 8, 0, 1), ERR_INVALIDCALL);
}

TEST_F(Gfx8Draw, NonStrictDevicesSkipTheIndexScan) {
    // Takes the first device down in order: bindings, device, then root. The fixture's vb and ib
    // stay referenced until TearDown.
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    dev->Release();
    dev = nullptr;
    Profile p = gfx8_DefaultProfile();
    p.strict = false;
    // The profile must be in place before Open, which makes the new device under it.
    gfx8_SetProfileRecord(p);
    root->Release();
    root = nullptr;
    Open();
    VertexBuffer* vb2 = nullptr;
    IndexBuffer* ib2 = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(40 * 16, 0, 0x2C4, POOL_MANAGED, &vb2), OK);
    ASSERT_EQ(dev->CreateIndexBuffer(6, 0, FMT_INDEX16, POOL_MANAGED, &ib2), OK);
    dev->SetVertexShader(0x2C4);
    dev->SetStreamSource(0, vb2, 40);
    dev->SetIndices(ib2, 0);
    // Index 0 lies below the range [1, 4): only a strict device looks.
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 1, 3, 0, 1), OK);
    // Vertices 0 to 16 are 17, one more than the buffer holds.
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 17, 0, 1),
              ERR_INVALIDCALL);  // the range must still fit
    // Neither the accepted draw nor the refused one leaves a report on this device.
    EXPECT_EQ(gfx8_ReportCount(), 0u);
    dev->SetStreamSource(0, vb, 40);  // the old device's buffer
    // Unbinding before the releases leaves the new device without a hold on these buffers.
    // TearDown then runs against this device.
    dev->SetStreamSource(0, nullptr, 0);
    dev->SetIndices(nullptr, 0);
    vb2->Release();
    ib2->Release();
}

TEST_F(Gfx8Draw, UpDrawsLeaveTheStreamsUnset) {
    const uint16_t idx[3] = {0, 1, 2};
    const struct {
        const char* name;
        bool indexed;
        bool clearsIndices;
    } cases[] = {{"DrawPrimitiveUP", false, false}, {"DrawIndexedPrimitiveUP", true, true}};
    for (const auto& c : cases) {
        dev->SetStreamSource(0, vb, 40);
        dev->SetIndices(ib, 5);
        // Taken after binding, so the count includes the device's own reference. The draw must
        // give back exactly that one.
        const uint32_t before = Refs(vb);
        if (c.indexed)
            ASSERT_EQ(dev->DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 3, 1, idx, FMT_INDEX16, tl, 40), OK)
                << c.name;
        else
            ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, tl, 40), OK) << c.name;
        // Values that no unset stream has, so the checks fail unless the getter really writes null
        // and 0.
        VertexBuffer* s = reinterpret_cast<VertexBuffer*>(1);
        uint32_t stride = 7;
        dev->GetStreamSource(0, &s, &stride);
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_EQ(stride, 0u) << c.name;
        EXPECT_EQ(Refs(vb), before - 1) << c.name;  // the device let go of it
        IndexBuffer* i = nullptr;
        uint32_t base = 0;
        dev->GetIndices(&i, &base);
        EXPECT_EQ(i == nullptr, c.clearsIndices) << c.name;
        // GetIndices hands out a reference of its own, which must be returned or the buffer
        // outlives the test.
        if (i) i->Release();
        ASSERT_EQ(draws.draws.size(), 1u);
        // The executor is given the caller's own memory, not a copy.
        EXPECT_EQ(draws.draws[0].vertices, static_cast<const void*>(tl));
        draws.draws.clear();
        draws.streams.clear();
    }
    EXPECT_CALLS_IN_ORDER(rec.Log(), {Op(Method::DrawPrimitiveUP, {PT_TRIANGLESTRIP, 2, 40}),
                                      Op(Method::DrawIndexedPrimitiveUP, {PT_TRIANGLELIST, 0, 3, 1})});
    // Bad UP draws change nothing.
    dev->SetStreamSource(0, vb, 40);
    EXPECT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, nullptr, 40), ERR_INVALIDCALL);
    EXPECT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, tl, 0), ERR_INVALIDCALL);
    // Index 9 lies outside the promised range [0, 4).
    const uint16_t far[3] = {0, 1, 9};
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 1, far, FMT_INDEX16, tl, 40),
              ERR_INVALIDCALL);
    // A colour format is no index format.
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 3, 1, idx, FMT_A8R8G8B8, tl, 40),
              ERR_INVALIDCALL);
    VertexBuffer* s = nullptr;
    uint32_t stride = 0;
    dev->GetStreamSource(0, &s, &stride);
    // The stream is still bound after all four refusals. The getter added a reference, released on
    // the next line.
    EXPECT_EQ(s, vb);
    s->Release();
}

TEST_F(Gfx8Draw, DrawingOutsideASceneIsReported) {
    // Closes the scene that SetUp opened.
    dev->EndScene();
    EXPECT_EQ(dev->DrawPrimitive(PT_TRIANGLELIST, 0, 1), OK);
    // The draw succeeds all the same; the missing scene costs one report and no error.
    EXPECT_EQ(gfx8_ReportCount(), 1u);
    EXPECT_EQ(dev->EndScene(), ERR_INVALIDCALL);
    EXPECT_EQ(dev->BeginScene(), OK);
    EXPECT_EQ(dev->BeginScene(), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), ERR_INVALIDCALL);  // inside the scene
}

// Strict devices report fixed-function blending their hardware vertex
// processing cannot do; the draw still goes ahead.
class Gfx8Blending : public gfx8test::Gfx8Test {
protected:
    // The caps are read from the profile, so it is set before Open. An earlier device and root
    // must be gone by then, as the end of the test's loop sees to.
    void OpenWith(uint32_t maxMatrices, uint32_t maxIndex) {
        Profile p = gfx8_DefaultProfile();
        p.caps.MaxVertexBlendMatrices = maxMatrices;
        p.caps.MaxVertexBlendMatrixIndex = maxIndex;
        gfx8_SetProfileRecord(p);
        Open();
        dev->BeginScene();
    }
    // One triangle of XYZB4 | LASTBETA_UBYTE4 vertices (three weights and
    // the index word); the reports it gave.
    uint32_t Draw(uint32_t blend, uint32_t indexed, uint32_t software, uint32_t shader = 0) {
        // Cleared before the states are set, so the returned count belongs to this one draw.
        gfx8_ClearReports();
        dev->SetRenderState(RS_VERTEXBLEND, blend);
        dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, indexed);
        dev->SetRenderState(RS_SOFTWAREVERTEXPROCESSING, software);
        const uint32_t fvf = FVF_XYZB4 | FVF_LASTBETA_UBYTE4;
        dev->SetVertexShader(shader ? shader : fvf);
        // 28 bytes are 12 of position, 12 for three weights and 4 for the index word.
        const uint8_t vertices[3][28] = {};
        EXPECT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, vertices, 28), OK);
        return gfx8_ReportCount();
    }
};

TEST_F(Gfx8Blending, HardwareBlendingBeyondTheCapsIsReported) {
    // n weights blend n + 1 matrices, so VBF_3WEIGHTS needs four and VBF_1WEIGHTS two. Indexed
    // blending needs a matrix index cap above 0. Software processing or disabled blending lifts
    // both demands.
    const struct {
        const char* what;
        uint32_t maxMatrices, maxIndex, blend, indexed, software, reports;
    } cases[] = {
        {"four matrices on a device of four", 4, 0, VBF_3WEIGHTS, 0, 0, 0},
        {"four matrices on a device of two", 2, 0, VBF_3WEIGHTS, 0, 0, 1},
        {"two matrices on a device of two", 2, 0, VBF_1WEIGHTS, 0, 0, 0},
        {"indexed without a matrix index", 4, 0, VBF_3WEIGHTS, 1, 0, 1},
        {"indexed, processed in software", 4, 0, VBF_3WEIGHTS, 1, 1, 0},
        {"too many matrices, in software", 2, 0, VBF_3WEIGHTS, 0, 1, 0},
        {"indexed on a device with an index", 4, 15, VBF_3WEIGHTS, 1, 0, 0},
        {"indexed with blending off", 4, 0, VBF_DISABLE, 1, 0, 0},
    };
    for (const auto& c : cases) {
        OpenWith(c.maxMatrices, c.maxIndex);
        EXPECT_EQ(Draw(c.blend, c.indexed, c.software), c.reports) << c.what;
        if (c.reports) {
            // The wording shows that the one report is about blending and not some other
            // complaint.
            EXPECT_NE(std::strstr(gfx8_LastReport(), "blending"), nullptr) << c.what;
        }
        dev->Release();
        dev = nullptr;
        // Releases the root until its count reaches zero, so the next case starts without one.
        while (root->Release()) {
        }
        root = nullptr;
    }
    // A vertex shader ignores the blend states.
    OpenWith(4, 0);
    // Position, three weights and the index word again make 28 bytes, matching the vertices that
    // Draw sends.
    const uint32_t decl[] = {VSD_STREAM(0), VSD_REG(0, VSDT_FLOAT3), VSD_REG(1, VSDT_FLOAT3),
                             VSD_REG(2, VSDT_UBYTE4), VSD_END};
    XBuffer* code = nullptr;
    const char text[] = "vs.1.1\nmov oPos, v0\n";
    // The length leaves out the terminating zero.
    ASSERT_EQ(gfx8x_AssembleShader(text, sizeof text - 1, 0, nullptr, &code, nullptr), OK);
    uint32_t handle = 0;
    ASSERT_EQ(dev->CreateVertexShader(decl, static_cast<const uint32_t*>(code->GetBufferPointer()), &handle, 0),
              OK);
    code->Release();
    // The same states and caps gave one report in the case "indexed without a matrix index". With
    // a shader they must give none.
    EXPECT_EQ(Draw(VBF_3WEIGHTS, 1, 0, handle), 0u);
    dev->DeleteVertexShader(handle);
}

// Copies four bytes whatever the format and masks off the upper half for D16. For a 16-bit surface
// that takes in the next pixel too, so don't ask for the very last one.
uint32_t word(Surface* s, int x, int y) {
    uint32_t v;
    const uint32_t bpp = CoreAccess::Desc(s).Format == FMT_D16 ? 2 : 4;
    std::memcpy(&v, CoreAccess::Bits(s) + y * CoreAccess::Pitch(s) + x * bpp, 4);
    return bpp == 2 ? v & 0xFFFF : v;
}

TEST_F(Gfx8Draw, ClearsFillTheShadowsInsideTheViewport) {
    Surface* rt = State().renderTarget;
    Surface* ds = State().depthStencil;
    ASSERT_EQ(dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0x7F7F7F7F, 1.0f, 3), OK);
    EXPECT_EQ(word(rt, 0, 0), 0xFF7F7F7Fu);  // the X byte reads as ones
    // Depth fills the upper 24 bits and the stencil the low byte. (63, 47) is the far corner of
    // the 64 x 48 surface.
    EXPECT_EQ(word(ds, 63, 47), 0xFFFFFF03u);
    const Viewport v{8, 8, 16, 8, 0.0f, 1.0f};
    dev->SetViewport(&v);
    // Rectangles are in target coordinates, with right and bottom exclusive, and are cut to the
    // viewport, columns 8 to 23 and rows 8 to 15. The first shrinks to columns and rows 8 to 11,
    // the second to columns 20 to 23 and rows 14 to 15.
    const ClearRect r[2] = {{0, 0, 12, 12}, {20, 14, 100, 100}};
    ASSERT_EQ(dev->Clear(2, r, CLEAR_TARGET, 0x00FF0000, 0.0f, 0), OK);
    EXPECT_EQ(word(rt, 8, 8), 0xFFFF0000u);
    EXPECT_EQ(word(rt, 11, 11), 0xFFFF0000u);
    // The pixels just outside each edge must keep the grey of the first clear.
    EXPECT_EQ(word(rt, 12, 11), 0xFF7F7F7Fu);
    EXPECT_EQ(word(rt, 7, 8), 0xFF7F7F7Fu);
    EXPECT_EQ(word(rt, 23, 15), 0xFFFF0000u);
    EXPECT_EQ(word(rt, 24, 15), 0xFF7F7F7Fu);
    EXPECT_EQ(word(rt, 23, 16), 0xFF7F7F7Fu);
    // The stencil value 9 must have no effect, since CLEAR_STENCIL isn't among the flags.
    ASSERT_EQ(dev->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.0f, 9), OK);
    EXPECT_EQ(word(ds, 8, 8), 0x00000003u);  // the stencil kept
    EXPECT_EQ(word(ds, 0, 0), 0xFFFFFF03u);  // outside the viewport
    // Count and pointer must agree: a count without rectangles and rectangles without a count are
    // both refused. So are an empty flag set, the flag 8 and a depth above 1.
    EXPECT_EQ(dev->Clear(1, nullptr, CLEAR_TARGET, 0, 0.0f, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, r, CLEAR_TARGET, 0, 0.0f, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, 0, 0, 0.0f, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, 8, 0, 0.0f, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.5f, 0), ERR_INVALIDCALL);
    // The 7 is the target, depth and stencil flags together.
    EXPECT_CALLS_IN_ORDER(rec.Log(), {Op(Method::Clear, {0, 7, 0x7F7F7F7F, FloatArg(1.0f), 3}),
                                      Op(Method::Clear, {2, CLEAR_TARGET, 0x00FF0000})});
}

TEST_F(Gfx8Draw, ClearsNeedTheirBuffers) {
    // A 16-bit depth buffer has no stencil; without one, no depth clear.
    Surface* d16 = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(64, 48, FMT_D16, 0, &d16), OK);
    // A null target keeps the current one and a null depth surface removes it. That is why the
    // target clear at the end still works.
    ASSERT_EQ(dev->SetRenderTarget(nullptr, d16), OK);
    EXPECT_EQ(dev->Clear(0, nullptr, CLEAR_STENCIL, 0, 0.0f, 0), ERR_INVALIDCALL);
    ASSERT_EQ(dev->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.25f, 0), OK);
    // 0.25 x 65535 = 16383.75, which rounds to 16384, or 0x4000.
    EXPECT_EQ(word(d16, 5, 5), 0x4000u);
    ASSERT_EQ(dev->SetRenderTarget(nullptr, nullptr), OK);
    EXPECT_EQ(dev->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.0f, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->Clear(0, nullptr, CLEAR_TARGET, 0, 0.0f, 0), OK);
    d16->Release();
}

}  // namespace
