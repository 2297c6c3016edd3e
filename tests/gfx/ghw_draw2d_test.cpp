// 2D drawing: the primitive counts of arrays with and without indices, the
// buffers or the caller's memory, lines from the pen with their material,
// quads as written into the vertex buffer, and the draw state's reset.
#include <cstring>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// The tests use it to turn vertex numbers into byte offsets. A vertex of 40 bytes agrees with a
// ring of 64000 bytes taking 1600 vertices.
constexpr uint32_t kStride = sizeof(TLVertex);

class GhwDraw2D : public GhwTest {
protected:
    // A device inside a scene, every state sent once, the recorder empty.
    void SetUp() override {
        GhwTest::SetUp();
        Open();
        // Starting the scene marks both rings for discard, so the first lock of a test starts at
        // 0. The tests that read Written(0) or Written(10) depend on that.
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        // This has to follow BeginScene, which forces the state cache. Without it the first draw
        // of a test could send render states as well, and the exact call lists would not match.
        Ghw::FlushRenderState();
        rec.ClearLog();
    }
    void TearDown() override {
        // The base SetUp clears the reports, so the count covers the test from its opening to
        // here. It is read before the base TearDown takes the layer down.
        EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
        GhwTest::TearDown();
    }
    // Where the next lock of count elements of a ring starts.
    template <class Ring>
    static uint32_t NextFirst(const Ring& r, uint32_t count) {
        // It must be asked before the draw, because the lock moves the cursor. A count that ends
        // exactly at the capacity still fits. With a capacity of 1600 and the cursor at 5, four
        // vertices start at 5; with the cursor at 1600, five start at 0.
        return r.discardNext || r.cursor + count > r.capacity ? 0 : r.cursor;
    }
    // The recorder's arguments name a buffer by this id. It is read from the module at each call,
    // so it follows a buffer that was made anew.
    static uint32_t VB() { return gfx8::CoreAccess::Id(ghw_Module.vb.buffer); }
    static uint32_t IB() { return gfx8::CoreAccess::Id(ghw_Module.ib.buffer); }
    // Vertex first of the vertex buffer as its contents stand.
    static TLVertex Written(uint32_t first) {
        TLVertex v;
        // The bytes are read through CoreAccess and not through a Lock, so looking at a vertex
        // does not add a Lock to the log under test.
        std::memcpy(&v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + first * kStride, kStride);
        return v;
    }
    static uint16_t WrittenIndex(uint32_t first) {
        uint16_t i;
        // Indices are 16 bits wide, so index number first lies at byte first * 2.
        std::memcpy(&i, gfx8::CoreAccess::Bits(ghw_Module.ib.buffer) + first * 2, 2);
        return i;
    }
    // The device calls of one draw from the vertex buffer at first.
    static std::vector<Pattern> BufferDraw(uint32_t type, uint32_t first, uint32_t vertices,
                                           uint32_t primitives) {
        // The lock counts in bytes and the draw in vertices. With a stride of 40, four vertices at
        // first 5 lock 160 bytes from byte 200, while DrawPrimitive gets 5. The list is matched
        // exactly, so a state change or a second lock in between fails the test.
        return {Op(gfx8::Method::Lock, {VB(), first * kStride, vertices * kStride}),
                Op(gfx8::Method::Unlock, {VB()}), Op(gfx8::Method::SetVertexShader, {kTLVertexFvf}),
                Op(gfx8::Method::SetStreamSource, {0, VB(), kStride}),
                Op(gfx8::Method::DrawPrimitive, {type, first, primitives})};
    }
};

// n vertices, each telling its number by its position.
std::vector<TLVertex> Numbered(uint32_t n) {
    // With n of 0 the vector is empty: data() may then be null, and front() and back() must not be
    // called. The tables therefore give empty arrays only to cases that draw nothing.
    std::vector<TLVertex> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = TLVertex{
            static_cast<float>(i), static_cast<float>(i % 7), 0.5f, 1.0f, 0xFF000000u | i, 0, 0, 0, 0, 0};
    return v;
}

// The comparison is by bits, so 0.0f and -0.0f count as different, and the specular colour and
// both texture coordinate pairs are compared too.
bool SameVertex(const TLVertex& a, const TLVertex& b) { return std::memcmp(&a, &b, sizeof(TLVertex)) == 0; }

// Buffer means copied into the dynamic ring, CallersMemory means handed over with one of the UP
// calls, and Nothing means that no draw call reaches the device.
enum class Via { Buffer, CallersMemory, Nothing };

struct ArrayCase {
    const char* what;
    uint32_t type;
    uint32_t count;  // vertices, or indices of an indexed draw
    Via via;
    // Whole primitives only: a third of the count for a triangle list, half for a line list, two
    // less than the count for a strip or fan, one less for a line strip.
    uint32_t primitives;
};

// The ring holds 1600 vertices, so 1600 and 1601 stand on both sides of the limit. 1600 / 3 gives
// 533 triangles with one vertex over, and 1601 - 2 gives the strip 1599. The cases run in one
// scene and share the ring, so the starting vertex is worked out per case and not stored here.
const ArrayCase kArrays[] = {
    {"a list filling the buffer", gfx8::PT_TRIANGLELIST, 1600, Via::Buffer, 533},
    {"a list one over the buffer", gfx8::PT_TRIANGLELIST, 1601, Via::CallersMemory, 533},
    {"a strip one over the buffer", gfx8::PT_TRIANGLESTRIP, 1601, Via::CallersMemory, 1599},
    {"a fan", gfx8::PT_TRIANGLEFAN, 5, Via::Buffer, 3},
    {"a line strip", gfx8::PT_LINESTRIP, 4, Via::Buffer, 3},
    {"a line list with a vertex over", gfx8::PT_LINELIST, 5, Via::Buffer, 2},
    {"a point list", gfx8::PT_POINTLIST, 10, Via::Nothing, 0},
    {"a type of no primitive", 7, 10, Via::Nothing, 0},
    {"a strip of one vertex", gfx8::PT_TRIANGLESTRIP, 1, Via::Nothing, 0},
    {"a fan of none", gfx8::PT_TRIANGLEFAN, 0, Via::Nothing, 0},
    {"a fan of two", gfx8::PT_TRIANGLEFAN, 2, Via::Nothing, 0},
    {"a line strip of one vertex", gfx8::PT_LINESTRIP, 1, Via::Nothing, 0},
    {"a list too short for a triangle", gfx8::PT_TRIANGLELIST, 2, Via::Nothing, 0},
    {"a line list of one vertex", gfx8::PT_LINELIST, 1, Via::Nothing, 0},
};

TEST_F(GhwDraw2D, ArraysGoThroughTheBufferOrTheCallersMemoryByTheirPrimitiveCount) {
    for (const ArrayCase& c : kArrays) {
        SCOPED_TRACE(c.what);
        const std::vector<TLVertex> v = Numbered(c.count);
        // Taken before the draw, since afterwards the cursor already stands behind the vertices
        // just written.
        const uint32_t first = NextFirst(ghw_Module.vb, c.count);
        rec.ClearLog();
        EXPECT_EQ(Ghw::DrawPrimitive2D(c.type, v.data(), c.count), kGhwOk);
        switch (c.via) {
            case Via::Buffer:
                EXPECT_TRUE(
                    gfx8test_Result(MatchExactly(Calls(), BufferDraw(c.type, first, c.count, c.primitives))));
                EXPECT_TRUE(SameVertex(Written(first), v.front()));
                // The last vertex handed in is checked even when no primitive uses it, as in the
                // line list of five: the copy covers the whole array, not just the vertices drawn.
                EXPECT_TRUE(SameVertex(Written(first + c.count - 1), v.back()));
                break;
            case Via::CallersMemory:
                // The exact match also shows that the ring was not locked for an array that is too
                // long for it.
                EXPECT_CALLS_EXACTLY(Calls(),
                                     {Op(gfx8::Method::SetVertexShader, {kTLVertexFvf}),
                                      Op(gfx8::Method::DrawPrimitiveUP, {c.type, c.primitives, kStride})});
                break;
            case Via::Nothing:
                // An array too short for one primitive counts as success, not as an error, and
                // makes no device call at all.
                EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
                break;
        }
    }
}

TEST_F(GhwDraw2D, AnArrayMeetingALockedBufferGoesThroughTheCallersMemory) {
    uint32_t first = 0;
    void* p = nullptr;
    // The test holds the ring's lock itself, so the draw cannot get one. Three vertices would fit,
    // which leaves the lock as the only reason for going round the buffer.
    ASSERT_EQ(ghw_Module.vb.Lock(10, &first, &p), kGhwOk);
    const std::vector<TLVertex> v = Numbered(3);
    rec.ClearLog();
    EXPECT_EQ(Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLELIST, v.data(), 3), kGhwOk);
    EXPECT_CALLS_EXACTLY(Calls(), {Op(gfx8::Method::SetVertexShader, {kTLVertexFvf}),
                                   Op(gfx8::Method::DrawPrimitiveUP, {gfx8::PT_TRIANGLELIST, 1, kStride})});
    ghw_Module.vb.Unlock();
}

struct IndexedCase {
    const char* what;
    uint32_t type;
    // The two counts have limits of their own, 1600 vertices and 8192 indices, and passing either
    // one rules out the buffers.
    uint32_t vertices, indices;
    Via via;
    uint32_t primitives;
};

// Primitives are counted from the indices, not the vertices: 8193 indices over 4 vertices make a
// strip of 8191 triangles. Lists and strips that do not fit fall back to the caller's memory,
// while a fan that does not fit is dropped. Line lists, which the draw without indices accepts,
// draw nothing here.
const IndexedCase kIndexed[] = {
    {"a list", gfx8::PT_TRIANGLELIST, 4, 6, Via::Buffer, 2},
    {"a strip", gfx8::PT_TRIANGLESTRIP, 4, 4, Via::Buffer, 2},
    {"a fan", gfx8::PT_TRIANGLEFAN, 5, 5, Via::Buffer, 3},
    {"a list of too many vertices", gfx8::PT_TRIANGLELIST, 1601, 6, Via::CallersMemory, 2},
    {"a strip of too many indices", gfx8::PT_TRIANGLESTRIP, 4, 8193, Via::CallersMemory, 8191},
    {"a fan of too many vertices", gfx8::PT_TRIANGLEFAN, 1601, 5, Via::Nothing, 0},
    {"a fan of too many indices", gfx8::PT_TRIANGLEFAN, 4, 8193, Via::Nothing, 0},
    {"a strip of one index", gfx8::PT_TRIANGLESTRIP, 4, 1, Via::Nothing, 0},
    {"a fan of no index", gfx8::PT_TRIANGLEFAN, 4, 0, Via::Nothing, 0},
    {"a list too short for a triangle", gfx8::PT_TRIANGLELIST, 4, 2, Via::Nothing, 0},
    {"indices into no vertex", gfx8::PT_TRIANGLELIST, 0, 3, Via::Nothing, 0},
    {"a line list", gfx8::PT_LINELIST, 4, 4, Via::Nothing, 0},
    {"a point list", gfx8::PT_POINTLIST, 4, 4, Via::Nothing, 0},
};

TEST_F(GhwDraw2D, IndexedArraysGoThroughTheBuffersOrTheCallersMemoryOrNowhere) {
    for (const IndexedCase& c : kIndexed) {
        SCOPED_TRACE(c.what);
        const std::vector<TLVertex> v = Numbered(c.vertices);
        std::vector<uint16_t> idx(c.indices);
        // Steps of three mix up the order while staying in range: six indices over four vertices
        // are 0, 3, 2, 1, 0, 3. The test for vertices avoids a remainder by zero and leaves those
        // indices at 0.
        for (uint32_t i = 0; i < c.indices && c.vertices > 0; ++i)
            idx[i] = static_cast<uint16_t>((i * 3) % c.vertices);
        // Needed for the case of 1601 vertices, where the vertex lock is refused and the cursor
        // must not move. With 4 vertices and 8193 indices the vertex lock succeeds first, so the
        // cursor is expected back at firstVertex, which is 0 if that lock wrapped.
        const uint32_t vbCursor = ghw_Module.vb.cursor;
        const uint32_t firstVertex = NextFirst(ghw_Module.vb, c.vertices);
        const uint32_t firstIndex = NextFirst(ghw_Module.ib, c.indices);
        rec.ClearLog();
        EXPECT_EQ(Ghw::DrawIndexedPrimitive2D(c.type, v.data(), c.vertices, idx.data(), c.indices), kGhwOk);
        const Pattern anyDraw[] = {Op(gfx8::Method::DrawPrimitive), Op(gfx8::Method::DrawIndexedPrimitive),
                                   Op(gfx8::Method::DrawPrimitiveUP),
                                   Op(gfx8::Method::DrawIndexedPrimitiveUP)};
        switch (c.via) {
            case Via::Buffer:
                // firstVertex goes in as the base of SetIndices, so the indices are stored as the
                // caller gave them and the draw names its vertices from 0. The match is in order
                // only, which leaves room for the locks and unlocks.
                EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::SetVertexShader, {kTLVertexFvf}),
                                                Op(gfx8::Method::SetStreamSource, {0, VB(), kStride}),
                                                Op(gfx8::Method::SetIndices, {IB(), firstVertex}),
                                                Op(gfx8::Method::DrawIndexedPrimitive,
                                                   {c.type, 0, c.vertices, firstIndex, c.primitives})});
                EXPECT_TRUE(SameVertex(Written(firstVertex + c.vertices - 1), v.back()));
                EXPECT_EQ(WrittenIndex(firstIndex + c.indices - 1), idx.back());
                break;
            case Via::CallersMemory:
                EXPECT_CALLS_IN_ORDER(
                    Calls(), {Op(gfx8::Method::SetVertexShader, {kTLVertexFvf}),
                              Op(gfx8::Method::DrawIndexedPrimitiveUP,
                                 {c.type, 0, c.vertices, c.primitives, gfx8::FMT_INDEX16, kStride})});
                // Vertices locked before the indices failed are given back.
                EXPECT_EQ(ghw_Module.vb.cursor, c.vertices > ghw_Module.vb.capacity ? vbCursor : firstVertex);
                EXPECT_EQ(ghw_Module.vb.locked, 0u);
                break;
            case Via::Nothing:
                // Only draw calls are ruled out, since a case may lock or set something before it
                // gives up. The next check makes sure that neither ring is left locked.
                EXPECT_CALLS_NONE_OF(Calls(), {anyDraw[0], anyDraw[1], anyDraw[2], anyDraw[3]});
                EXPECT_EQ(ghw_Module.vb.locked + ghw_Module.ib.locked, 0u);
                break;
        }
    }
}

TEST_F(GhwDraw2D, MissingArraysAndAMissingDeviceDrawNothing) {
    const std::vector<TLVertex> v = Numbered(3);
    const uint16_t idx[3] = {0, 1, 2};
    // A null array with a count of 3 is an error, unlike a count of 0 in the table above, which
    // succeeds.
    EXPECT_EQ(Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLELIST, nullptr, 3), kGhwFailed);
    EXPECT_EQ(Ghw::DrawIndexedPrimitive2D(gfx8::PT_TRIANGLELIST, nullptr, 3, idx, 3), kGhwFailed);
    EXPECT_EQ(Ghw::DrawIndexedPrimitive2D(gfx8::PT_TRIANGLELIST, v.data(), 3, nullptr, 3), kGhwFailed);
    const GhwRectF r{0, 0, 1, 1};
    EXPECT_EQ(Ghw::DrawQuad(nullptr, &r), kGhwFailed);
    EXPECT_EQ(Ghw::DrawQuad(&r, nullptr), kGhwFailed);
    EXPECT_TRUE(Calls().empty()) << FormatLog(Calls());
    Ghw::Shutdown();
    // The arrays are valid here, so the different result can only come from the device being gone.
    // Quads and lines report success in the same situation.
    EXPECT_EQ(Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLELIST, v.data(), 3), kGhwNotReady);
    EXPECT_EQ(Ghw::DrawIndexedPrimitive2D(gfx8::PT_TRIANGLELIST, v.data(), 3, idx, 3), kGhwNotReady);
    EXPECT_EQ(Ghw::DrawQuad(&r, &r), kGhwOk);
    EXPECT_EQ(Ghw::DrawLine(0, 0, 5, 5), kGhwOk);
}

TEST_F(GhwDraw2D, LinesRunFromThePenAndLeaveItAtTheirEnd) {
    Ghw::SetDrawColor(0x80FF4020);
    Ghw::SetDrawDepth(0.25f);
    EXPECT_EQ(Ghw::MoveTo(10, 10), kGhwOk);
    EXPECT_EQ(Ghw::LineTo(100, 50), kGhwOk);
    EXPECT_EQ(Ghw::LineTo(100, 80), kGhwOk);
    EXPECT_EQ(Ghw::DrawLine(-3, 4, 7, 8), kGhwOk);
    EXPECT_EQ(Ghw::LineToPoint(GhwPoint{1, 2}), kGhwOk);
    // A line takes two vertices of its own, so a point shared by two lines is written twice. The
    // first texture coordinate runs from 0 at the start to 1 at the end. The third line starts at
    // its own point, and the fourth starts at 7, 8 because DrawLine moves the pen as well.
    const TLVertex expected[] = {
        {10, 10, 0.25f, 1, 0x80FF4020, 0, 0, 0, 0, 0},  {100, 50, 0.25f, 1, 0x80FF4020, 0, 1, 0, 0, 0},
        {100, 50, 0.25f, 1, 0x80FF4020, 0, 0, 0, 0, 0}, {100, 80, 0.25f, 1, 0x80FF4020, 0, 1, 0, 0, 0},
        {-3, 4, 0.25f, 1, 0x80FF4020, 0, 0, 0, 0, 0},   {7, 8, 0.25f, 1, 0x80FF4020, 0, 1, 0, 0, 0},
        {7, 8, 0.25f, 1, 0x80FF4020, 0, 0, 0, 0, 0},    {1, 2, 0.25f, 1, 0x80FF4020, 0, 1, 0, 0, 0},
    };
    for (uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(SameVertex(Written(i), expected[i])) << "vertex " << i;
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::DrawPrimitive, {gfx8::PT_LINELIST, 0, 1}),
                                    Op(gfx8::Method::DrawPrimitive, {gfx8::PT_LINELIST, 2, 1}),
                                    Op(gfx8::Method::DrawPrimitive, {gfx8::PT_LINELIST, 4, 1}),
                                    Op(gfx8::Method::DrawPrimitive, {gfx8::PT_LINELIST, 6, 1})});
}

TEST_F(GhwDraw2D, ALineThatCannotBeDrawnStillMovesThePen) {
    Ghw::MoveToPoint(GhwPoint{1, 1});
    uint32_t first = 0;
    void* p = nullptr;
    // This lock takes vertices 0 to 9 of the fresh ring, so the line drawn after the unlock is
    // found at 10 and 11.
    ASSERT_EQ(ghw_Module.vb.Lock(10, &first, &p), kGhwOk);
    rec.ClearLog();
    EXPECT_EQ(Ghw::LineTo(30, 40), kGhwOk);
    // Unlike DrawPrimitive2D, which turns to the caller's memory when the ring is locked, a line
    // is dropped and still returns kGhwOk.
    EXPECT_CALLS_NONE_OF(Calls(), {Op(gfx8::Method::DrawPrimitive)});
    ghw_Module.vb.Unlock();
    EXPECT_EQ(Ghw::LineTo(50, 60), kGhwOk);
    // The pen stood at 1, 1 before the dropped line. A start at 30, 40 shows that the failed call
    // moved it.
    EXPECT_EQ(Written(10).x, 30.0f);
    EXPECT_EQ(Written(10).y, 40.0f);
    EXPECT_EQ(Written(11).x, 50.0f);
}

TEST_F(GhwDraw2D, Set2DMaterialHandsBackThePreviousOne) {
    GMaterial* a = GMaterial::Create(nullptr, 0x222);
    GMaterial* b = GMaterial::Create(nullptr, 0x221);
    EXPECT_EQ(Ghw::Set2DMaterial(a), nullptr);
    EXPECT_EQ(Ghw::Set2DMaterial(b), a);
    // Setting null hands back b and leaves no material set, so both can be released afterwards
    // without the layer still pointing at one.
    EXPECT_EQ(Ghw::Set2DMaterial(nullptr), b);
    EXPECT_EQ(Ghw::Set2DMaterial(nullptr), nullptr);
    GMaterial::Release(a);
    GMaterial::Release(b);
}

// What applying material with extraFlags sends, after a material of other
// states was applied: the same start the line below has.
std::vector<Entry> ApplyCalls(Recorder& rec, GMaterial* before, GMaterial* material, uint32_t extraFlags) {
    // What the second Apply sends depends on the states left by the first, so two lists can be
    // compared only if both began with the same material.
    GMaterial::Apply(before, 0);
    rec.ClearLog();
    GMaterial::Apply(material, extraFlags);
    return rec.Log();
}

// The calls of a line between its lock and its unlock: its material.
std::vector<Entry> LineMaterialCalls(Recorder& rec, GMaterial* before, uint32_t vb) {
    GMaterial::Apply(before, 0);
    rec.ClearLog();
    Ghw::DrawLine(0, 0, 10, 10);
    std::vector<Entry> calls;
    bool locked = false;
    for (const Entry& e : rec.Log()) {
        // The order of the three tests keeps both ends out of the result: the unlock leaves the
        // loop before it is stored, and the lock sets the flag only after its own turn to be
        // stored. If the buffer is never locked, the list stays empty.
        if (e.method == gfx8::Method::Unlock && !e.args.empty() && e.args[0] == vb) break;
        if (locked) calls.push_back(e);
        if (e.method == gfx8::Method::Lock && !e.args.empty() && e.args[0] == vb) locked = true;
    }
    return calls;
}

TEST_F(GhwDraw2D, ALineAppliesDefaultMaterialOneWithoutDepthOrThe2DMaterialAsItIs) {
    // Each line follows a material of the other depth states and another blend.
    GMaterial* depthOn = GMaterial::Create(nullptr, 0x222);
    // It turns depth writing and testing off, the reverse of what m wants, so the line with m has
    // to send both states and they show in its list.
    GMaterial* depthOff = GMaterial::Create(nullptr, 0x222 | GMAT_NOZWRITE | GMAT_NOZTEST);
    GMaterial* m = GMaterial::Create(nullptr, 0x651);
    GMaterial* defaultOne = Ghw::GetDefaultMaterial(1);
    ASSERT_NE(defaultOne, nullptr);
    const std::vector<Entry> bare = LineMaterialCalls(rec, depthOn, VB());
    EXPECT_EQ(bare, ApplyCalls(rec, depthOn, defaultOne, GMAT_NOZWRITE | GMAT_NOZTEST));
    Ghw::Set2DMaterial(m);
    const std::vector<Entry> with2D = LineMaterialCalls(rec, depthOff, VB());
    EXPECT_EQ(with2D, ApplyCalls(rec, depthOff, m, 0));
    Ghw::Set2DMaterial(nullptr);
    GMaterial::Release(depthOn);
    GMaterial::Release(depthOff);
    GMaterial::Release(m);
    // Two empty lists would compare equal above, so this makes sure that there was something to
    // compare. It stands after the releases because a failed ASSERT leaves the test at once.
    ASSERT_FALSE(bare.empty()) << "the line applied no material";
    EXPECT_CALLS_IN_ORDER(bare, {RS(gfx8::RS_ZWRITEENABLE, 0), RS(gfx8::RS_ZFUNC, gfx8::CMP_ALWAYS)});
    // A 2D material goes in without extra flags, so depth writing is on and the comparison is the
    // layer's own m_ZFunc, not the CMP_ALWAYS of the line without one.
    EXPECT_CALLS_IN_ORDER(with2D, {RS(gfx8::RS_ZWRITEENABLE, 1), RS(gfx8::RS_ZFUNC, ghw_Object.m_ZFunc)});
}

TEST_F(GhwDraw2D, AQuadIsAStripOfFourVerticesInTheBuffer) {
    Ghw::SetDrawColor(0xFF8040C0);
    Ghw::SetDrawDepth(0.5f);
    const GhwRectF uv{0.125f, 0.25f, 0.75f, 1.0f};
    const GhwRectF rect{-0.5f, 10.5f, 63.5f, 42.5f};
    const uint32_t first = NextFirst(ghw_Module.vb, 4);
    EXPECT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
    EXPECT_TRUE(gfx8test_Result(MatchExactly(Calls(), BufferDraw(gfx8::PT_TRIANGLESTRIP, first, 4, 2))));
    // The corners run top left, top right, bottom left, bottom right, which a strip turns into 4 -
    // 2 = 2 triangles. Positions are stored as given, halves included. The texture corners go into
    // both coordinate pairs, and the specular colour is 0xFF000000 where a line writes 0.
    const TLVertex expected[4] = {
        {-0.5f, 10.5f, 0.5f, 1, 0xFF8040C0, 0xFF000000, 0.125f, 0.25f, 0.125f, 0.25f},
        {63.5f, 10.5f, 0.5f, 1, 0xFF8040C0, 0xFF000000, 0.75f, 0.25f, 0.75f, 0.25f},
        {-0.5f, 42.5f, 0.5f, 1, 0xFF8040C0, 0xFF000000, 0.125f, 1.0f, 0.125f, 1.0f},
        {63.5f, 42.5f, 0.5f, 1, 0xFF8040C0, 0xFF000000, 0.75f, 1.0f, 0.75f, 1.0f},
    };
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(SameVertex(Written(first + i), expected[i])) << "vertex " << i;
}

TEST_F(GhwDraw2D, TheProcessResetForgetsColourDepthPenAndMaterial) {
    GMaterial* m = GMaterial::Create(nullptr, 0x222);
    Ghw::SetDrawColor(0xFFFFFFFF);
    Ghw::SetDrawDepth(0.75f);
    Ghw::MoveTo(5, 6);
    Ghw::Set2DMaterial(m);
    ghw_ResetProcess();
    // The layer is opened afresh after the reset, so it is given the fake system again before
    // Open, as in the fixture's SetUp.
    Ghw::SetSystem(&ghwtest::kFakeSystem);
    Open();
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    EXPECT_EQ(Ghw::Set2DMaterial(nullptr), nullptr);
    Ghw::LineTo(9, 9);
    // Only the start of the line is looked at: the pen at 0, 0, depth 0 and colour 0 are the
    // values after a reset, and none of those set above is left.
    EXPECT_TRUE(SameVertex(Written(0), TLVertex{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
