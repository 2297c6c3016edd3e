// Resources: creation, levels, locks, reference counts, released and
// orphaned objects, CopyRects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx8_fixture.h"
#include "platform/gfx8/core/format.h"

using namespace gfx8;

namespace {

// Checks which resources can be created, locked and copied, how references are counted, and what
// happens to objects used after their last release or after their device. Gfx8Resource opens a
// fresh device for each test; Gfx8Locks also puts an UploadLog behind the recorder, so that a lock
// can be judged by the range its unlock uploads. A texture's levels share its reference count, on
// which many expected Release results rest. The helpers fill and pixel go through LockRect and
// need lockable surfaces of four bytes a pixel; elsewhere CoreAccess::Bits reads the stored bytes
// directly.
class Gfx8Resource : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        Open();
    }
};

TEST_F(Gfx8Resource, TextureCreationChecks) {
    const struct {
        const char* name;
        // A level count of 0 asks for the full chain. A 16x16 texture has five levels, 16, 8, 4, 2
        // and 1, so asking for 6 is refused. The size limit of 2048 does not bind the
        // system-memory pool, where 4096 is accepted.
        uint32_t w, h, levels, usage;
        Format format;
        uint32_t pool;
        int32_t result;
    } cases[] = {
        {"managed", 256, 128, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, OK},
        {"not a power of two", 640, 480, 1, 0, FMT_X8R8G8B8, POOL_MANAGED, OK},
        {"DXT", 64, 64, 0, 0, FMT_DXT3, POOL_MANAGED, OK},
        {"at the limit", 2048, 2048, 1, 0, FMT_R5G6B5, POOL_MANAGED, OK},
        {"past the limit", 4096, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, ERR_INVALIDCALL},
        {"past the limit in system memory", 4096, 16, 1, 0, FMT_A8R8G8B8, POOL_SYSTEMMEM, OK},
        {"render target", 256, 256, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, OK},
        {"render target managed", 256, 256, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED,
         ERR_INVALIDCALL},
        {"render target format", 64, 64, 1, USAGE_RENDERTARGET, FMT_A4R4G4B4, POOL_DEFAULT, ERR_INVALIDCALL},
        {"depth usage", 64, 64, 1, USAGE_DEPTHSTENCIL, FMT_D16, POOL_DEFAULT, ERR_INVALIDCALL},
        {"too many levels", 16, 16, 6, 0, FMT_A8R8G8B8, POOL_MANAGED, ERR_INVALIDCALL},
        {"zero size", 0, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, ERR_INVALIDCALL},
        {"unsupported format", 16, 16, 1, 0, FMT_P8, POOL_MANAGED, ERR_INVALIDCALL},
        {"bad pool", 16, 16, 1, 0, FMT_A8R8G8B8, 3, ERR_INVALIDCALL},
        {"bad usage", 16, 16, 1, USAGE_DYNAMIC, FMT_A8R8G8B8, POOL_MANAGED, ERR_INVALIDCALL},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value so that a refused creation has to clear it; left untouched,
        // it would fail the null check below.
        Texture* t = reinterpret_cast<Texture*>(1);
        EXPECT_EQ(dev->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, c.pool, &t), c.result) << c.name;
        if (t) {
            EXPECT_EQ(t->Release(), 0u) << c.name;
        }
        if (c.result != OK) {
            EXPECT_EQ(t, nullptr) << c.name;
        }
    }
}

TEST_F(Gfx8Resource, FullChainsAndLevelDescs) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(64, 16, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    // The longer side sets the length of the chain: 64, 32, 16, 8, 4, 2, 1 makes seven. The
    // shorter side reaches 1 at level 4 and stays there.
    ASSERT_EQ(t->GetLevelCount(), 7u);
    SurfaceDesc d;
    ASSERT_EQ(t->GetLevelDesc(6, &d), OK);
    EXPECT_EQ(d.Width, 1u);
    EXPECT_EQ(d.Height, 1u);
    // Level 2 halves both sides twice, 64 to 16 and 16 to 4, so its size is 16 * 4 pixels * 4
    // bytes = 256.
    ASSERT_EQ(t->GetLevelDesc(2, &d), OK);
    EXPECT_EQ(d.Width, 16u);
    EXPECT_EQ(d.Height, 4u);
    EXPECT_EQ(d.Size, 256u);
    EXPECT_EQ(d.Pool, POOL_MANAGED);
    EXPECT_EQ(t->GetLevelDesc(7, &d), ERR_INVALIDCALL);
    t->Release();

    Texture* dxt = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 0, 0, FMT_DXT1, POOL_MANAGED, &dxt), OK);
    ASSERT_EQ(dxt->GetLevelCount(), 4u);
    // DXT1 is stored in 4x4 blocks of 8 bytes. The 8x8 level has four of them, and the 4x4, 2x2
    // and 1x1 levels each still take one whole block.
    const uint32_t sizes[] = {32, 8, 8, 8};
    for (uint32_t l = 0; l < 4; ++l) {
        dxt->GetLevelDesc(l, &d);
        EXPECT_EQ(d.Format, FMT_DXT1);
        EXPECT_EQ(d.Size, sizes[l]) << l;
    }
    dxt->Release();

    CubeTexture* cube = nullptr;
    ASSERT_EQ(dev->CreateCubeTexture(64, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &cube), OK);
    Surface* face = nullptr;
    // Faces run from 0 to 5, and the cube was made with one level, so face 6 and level 1 are the
    // first values out of range.
    EXPECT_EQ(cube->GetCubeMapSurface(6, 0, &face), ERR_INVALIDCALL);
    EXPECT_EQ(cube->GetCubeMapSurface(0, 1, &face), ERR_INVALIDCALL);
    ASSERT_EQ(cube->GetCubeMapSurface(CUBEMAP_FACE_NEGATIVE_Z, 0, &face), OK);
    face->GetDesc(&d);
    EXPECT_EQ(d.Width, 64u);
    EXPECT_EQ(d.Usage, USAGE_RENDERTARGET);
    // The face shares the cube's count, so releasing it leaves the one reference from the cube's
    // creation.
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(cube->Release(), 0u);
}

// An executor that remembers the uploads.
struct UploadLog : Executor {
    const char* Name() const override { return "uploads"; }
    void Upload(const UploadRange& r) override { uploads.push_back(r); }
    std::vector<UploadRange> uploads;
};

class Gfx8Locks : public gfx8test::Gfx8Test {
protected:
    void SetUp() override {
        Gfx8Test::SetUp();
        // Done before Open, so that the upload log is already in place when the device is created.
        rec.SetInner(&uploads);
        Open();
    }
    UploadLog uploads;
};

TEST_F(Gfx8Locks, BufferLockRanges) {
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(400, USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4, POOL_DEFAULT, &vb), OK);
    uint8_t* base = nullptr;
    // A read-only lock gives the start of the storage. Every accepted lock below must point into
    // the same memory, so the storage may not move, not even under LOCK_DISCARD.
    ASSERT_EQ(vb->Lock(0, 0, &base, LOCK_READONLY), OK);
    vb->Unlock();
    // An offset equal to the size is accepted and gives an empty range, while 401 is refused. 396
    // + 8 = 404 runs past the end. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a check of the
    // plain sum would let it through.
    const struct {
        uint32_t offset, size, flags;
        int32_t result;
        uint32_t uploadOffset, uploadSize;
    } cases[] = {
        {0, 0, 0, OK, 0, 400},  // size 0: to the end
        {100, 0, LOCK_NOSYSLOCK, OK, 100, 300},
        {0, 400, LOCK_DISCARD, OK, 0, 400},
        {360, 40, LOCK_NOOVERWRITE, OK, 360, 40},
        {400, 0, 0, OK, 400, 0},
        {0, 401, 0, ERR_INVALIDCALL, 0, 0},
        {396, 8, 0, ERR_INVALIDCALL, 0, 0},
        {401, 0, 0, ERR_INVALIDCALL, 0, 0},
        {0xFFFFFFF0u, 0x20, 0, ERR_INVALIDCALL, 0, 0},
        {0, 40, LOCK_READONLY | LOCK_DISCARD, ERR_INVALIDCALL, 0, 0},
    };
    for (const auto& c : cases) {
        uploads.uploads.clear();
        // A refused lock must set the pointer to null, which shows only if it was something else
        // before.
        uint8_t* p = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(vb->Lock(c.offset, c.size, &p, c.flags), c.result) << c.offset << "+" << c.size;
        if (c.result != OK) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        EXPECT_EQ(p, base + c.offset);
        ASSERT_EQ(vb->Unlock(), OK);
        ASSERT_EQ(uploads.uploads.size(), 1u);
        EXPECT_EQ(uploads.uploads[0].offset, c.uploadOffset);
        EXPECT_EQ(uploads.uploads[0].size, c.uploadSize);
        // Of the lock flags just these two are passed on with the upload; the case with
        // LOCK_NOSYSLOCK expects 0 here.
        EXPECT_EQ(uploads.uploads[0].lockFlags, c.flags & (LOCK_DISCARD | LOCK_NOOVERWRITE));
    }
    // Each accepted lock was already matched by one unlock, and the refused ones must not have
    // left a lock open.
    EXPECT_EQ(vb->Unlock(), ERR_INVALIDCALL);
    vb->Release();
}

// The skinning path reads back what it wrote into a WRITEONLY buffer.
TEST_F(Gfx8Locks, ReadOnlyLocksReadWriteOnlyBuffers) {
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateIndexBuffer(64, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &ib), OK);
    uint8_t* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), OK);
    // Each byte holds its own offset, so the values read back also tell which range the next lock
    // gave.
    for (int i = 0; i < 64; ++i) p[i] = static_cast<uint8_t>(i);
    ib->Unlock();
    uploads.uploads.clear();
    ASSERT_EQ(ib->Lock(8, 8, &p, LOCK_READONLY), OK);
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[7], 15);
    ASSERT_EQ(ib->Unlock(), OK);
    // A read-only lock changes nothing, so its unlock must not upload.
    EXPECT_TRUE(uploads.uploads.empty());
    // Nested locks upload their union once.
    uint8_t *a = nullptr, *b = nullptr;
    ASSERT_EQ(ib->Lock(4, 4, &a, 0), OK);
    // The read-only lock still widens the range: 4 to 8 and 40 to 48 together give 4 to 48, which
    // is 44 bytes. The upload waits for the last unlock.
    ASSERT_EQ(ib->Lock(40, 8, &b, LOCK_READONLY), OK);
    ib->Unlock();
    EXPECT_TRUE(uploads.uploads.empty());
    ib->Unlock();
    ASSERT_EQ(uploads.uploads.size(), 1u);
    EXPECT_EQ(uploads.uploads[0].offset, 4u);
    EXPECT_EQ(uploads.uploads[0].size, 44u);
    IndexBufferDesc d;
    ASSERT_EQ(ib->GetDesc(&d), OK);
    EXPECT_EQ(d.Format, FMT_INDEX16);
    EXPECT_EQ(d.Size, 64u);
    EXPECT_EQ(d.Type, RTYPE_INDEXBUFFER);
    ib->Release();
}

// Locks each rectangle of level 0 and checks the result and where the
// pointer lands, from the whole level's start.
struct LockCase {
    Rect r;
    int32_t result;
    // In bytes from the start of the level; not looked at when a refusal is expected.
    intptr_t offset;
};

template <size_t N>
void checkLocks(Texture* t, const uint8_t* base, const LockCase (&cases)[N], UploadLog* uploads) {
    for (const LockCase& c : cases) {
        uploads->uploads.clear();
        LockedRect lr{};
        EXPECT_EQ(t->LockRect(0, &lr, &c.r, 0), c.result) << c.r.left << "," << c.r.top;
        if (c.result != OK) continue;
        EXPECT_EQ(static_cast<uint8_t*>(lr.pBits) - base, c.offset);
        EXPECT_EQ(t->UnlockRect(0), OK);
        // One lock must give exactly one upload, of level 0 and of the locked rectangle, of which
        // the right edge stands for the rest.
        ASSERT_EQ(uploads->uploads.size(), 1u);
        EXPECT_EQ(uploads->uploads[0].level, 0u);
        EXPECT_EQ(uploads->uploads[0].rect.right, c.r.right);
    }
}

TEST_F(Gfx8Locks, SurfaceLockRects) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 2, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    LockedRect whole;
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), OK);
    EXPECT_EQ(whole.Pitch, 64);
    t->UnlockRect(0);
    // The offset is the top row times the pitch plus four bytes a pixel: (4, 4) gives 4 * 64 + 16
    // = 272. The refused ones reach past the edge, start below zero, have no width, or have left
    // and right swapped.
    const LockCase cases[] = {
        {{4, 4, 8, 8}, OK, 4 * 64 + 16},      {{0, 0, 16, 16}, OK, 0},
        {{15, 15, 16, 16}, OK, 15 * 64 + 60}, {{0, 0, 17, 1}, ERR_INVALIDCALL, 0},
        {{-1, 0, 4, 4}, ERR_INVALIDCALL, 0},  {{4, 4, 4, 8}, ERR_INVALIDCALL, 0},
        {{8, 0, 4, 4}, ERR_INVALIDCALL, 0},
    };
    checkLocks(t, static_cast<uint8_t*>(whole.pBits), cases, &uploads);
    LockedRect lr;
    EXPECT_EQ(t->LockRect(2, &lr, nullptr, 0), ERR_INVALIDCALL);
    ASSERT_EQ(t->LockRect(1, &lr, nullptr, LOCK_READONLY), OK);
    // Unlike buffers, a texture level takes one lock at a time, even when the first is read-only.
    // The refused lock is not counted, so one unlock frees the level and a second is refused.
    EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), ERR_INVALIDCALL);  // already locked
    EXPECT_EQ(t->UnlockRect(1), OK);
    EXPECT_EQ(t->UnlockRect(1), ERR_INVALIDCALL);
    t->Release();
}

TEST_F(Gfx8Locks, DxtLocksKeepToBlocks) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(12, 6, 1, 0, FMT_DXT1, POOL_MANAGED, &t), OK);
    LockedRect whole;
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, 0), OK);
    EXPECT_EQ(whole.Pitch, 24);  // three blocks of 8 bytes
    t->UnlockRect(0);
    // Edges must fall on multiples of 4, except where they meet the edge of the level: bottom 6 is
    // accepted because the level is 6 high, but right 6 is not, the level being 12 wide. The
    // second offset is one row of blocks, 24 bytes, plus two blocks of 8.
    const LockCase cases[] = {
        {{4, 0, 8, 4}, OK, 8},
        {{8, 4, 12, 6}, OK, 24 + 16},  // the last row of blocks ends at the edge
        {{2, 0, 6, 4}, ERR_INVALIDCALL, 0},
        {{0, 0, 6, 4}, ERR_INVALIDCALL, 0},
    };
    checkLocks(t, static_cast<uint8_t*>(whole.pBits), cases, &uploads);
    t->Release();
}

TEST_F(Gfx8Resource, WhatCanBeLocked) {
    Texture* video = nullptr;
    Texture* target = nullptr;
    Surface* depth = nullptr;
    Surface* image = nullptr;
    Surface* rtLockable = nullptr;
    Surface* rtPlain = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, FMT_A8R8G8B8, POOL_DEFAULT, &video), OK);
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), OK);
    ASSERT_EQ(dev->CreateDepthStencilSurface(16, 16, FMT_D24S8, 0, &depth), OK);
    ASSERT_EQ(dev->CreateImageSurface(16, 16, FMT_R5G6B5, &image), OK);
    // The last argument asks for a lockable target; it is the sole difference between this one and
    // the next, and it decides which of them LockRect accepts.
    ASSERT_EQ(dev->CreateRenderTarget(16, 16, FMT_X8R8G8B8, 0, 1, &rtLockable), OK);
    ASSERT_EQ(dev->CreateRenderTarget(16, 16, FMT_X8R8G8B8, 0, 0, &rtPlain), OK);
    LockedRect lr;
    EXPECT_EQ(video->LockRect(0, &lr, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(target->LockRect(0, &lr, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(rtPlain->LockRect(&lr, nullptr, 0), ERR_INVALIDCALL);
    ASSERT_EQ(image->LockRect(&lr, nullptr, 0), OK);
    // 16 pixels of 2 bytes each.
    EXPECT_EQ(lr.Pitch, 32);
    image->UnlockRect();
    ASSERT_EQ(rtLockable->LockRect(&lr, nullptr, LOCK_READONLY), OK);
    rtLockable->UnlockRect();
    // The list mixes Texture and Surface pointers, so its type has to be spelled out with their
    // common base; it could not be deduced.
    for (Resource* r : std::initializer_list<Resource*>{video, target, depth, image, rtLockable, rtPlain})
        EXPECT_EQ(r->Release(), 0u);
}

TEST_F(Gfx8Resource, ReferenceCounts) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    EXPECT_EQ(Refs(t), 1u);
    Surface* s = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(1, &s), OK);
    EXPECT_EQ(Refs(t), 2u);  // a level shares its texture's count
    EXPECT_EQ(s->AddRef(), 3u);
    EXPECT_EQ(s->Release(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->Release(), 1u);

    // Bound to a stage the device holds it: the app's last release leaves it
    // alive until the stage lets go.
    ASSERT_EQ(dev->SetTexture(0, t), OK);
    EXPECT_EQ(Refs(t), 2u);
    // The reference left is the one held by stage 0, so the texture stays alive although the app
    // has let go.
    EXPECT_EQ(t->Release(), 1u);
    EXPECT_EQ(gfx8_ReportCount(), 0u);
    EXPECT_EQ(t->Release(), 1u);  // only the device holds it: refused
    EXPECT_EQ(gfx8_ReportCount(), 1u);
    EXPECT_EQ(t->GetLevelCount(), 4u);
    ASSERT_EQ(dev->SetTexture(0, nullptr), OK);  // freed here
    // The freed texture still answers through its old pointer, with 0 levels and a report, so a
    // late use is noticed instead of passing for a live one.
    EXPECT_EQ(t->GetLevelCount(), 0u);
    EXPECT_EQ(gfx8_ReportCount(), 2u);  // the use of the released texture

    Surface* rt = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&rt), OK);
    EXPECT_EQ(Refs(rt), 3u);  // the device's own, its binding, ours
    EXPECT_EQ(rt->Release(), 2u);
    Surface* ds = nullptr;
    ASSERT_EQ(dev->GetDepthStencilSurface(&ds), OK);
    EXPECT_EQ(ds->Release(), 2u);
    ASSERT_EQ(dev->SetRenderTarget(nullptr, nullptr), OK);
    // ds still holds the pointer from the earlier call, so the null expected below shows that a
    // failed query clears its output.
    EXPECT_EQ(dev->GetDepthStencilSurface(&ds), ERR_NOTFOUND);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(Gfx8Resource, UseAfterTheLastReleaseIsReported) {
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, 0, 0, POOL_MANAGED, &vb), OK);
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    Surface* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), OK);
    level->Release();
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(t->Release(), 0u);
    // Starts the count at zero, so that the six calls below can be counted one report each: two
    // locks, two bindings, a Release and an AddRef.
    gfx8_ClearReports();
    uint8_t* p = nullptr;
    LockedRect lr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), ERR_INVALIDCALL);
    EXPECT_EQ(p, nullptr);
    // The level was released before its texture, yet it is the shared count reaching zero that
    // makes it unusable.
    EXPECT_EQ(level->LockRect(&lr, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTexture(1, t), ERR_INVALIDCALL);
    EXPECT_EQ(dev->SetStreamSource(0, vb, 40), ERR_INVALIDCALL);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(t->AddRef(), 0u);
    EXPECT_EQ(gfx8_ReportCount(), 6u);
    // The last report comes from the AddRef on the texture, so its text has to name a texture and
    // not the buffer released before it.
    EXPECT_NE(std::strstr(gfx8_LastReport(), "released texture"), nullptr);
}

TEST_F(Gfx8Resource, ObjectsOutlivingTheirDevice) {
    Texture* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), OK);
    ASSERT_EQ(dev->SetTexture(2, t), OK);
    Surface* bb = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, BACKBUFFER_TYPE_MONO, &bb), OK);
    // Returns 0 although the app still holds a texture and the back buffer: resources do not keep
    // their device alive.
    EXPECT_EQ(dev->Release(), 0u);
    dev = nullptr;
    LockedRect lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), ERR_INVALIDCALL);
    EXPECT_EQ(bb->LockRect(&lr, nullptr, 0), ERR_INVALIDCALL);
    // Stage 2 held the texture as well, so the device must have dropped that reference on its way
    // out for this release to reach 0.
    EXPECT_EQ(t->Release(), 0u);  // freed without a device
    EXPECT_EQ(bb->Release(), 0u);
}

TEST_F(Gfx8Resource, BufferCreationChecks) {
    VertexBuffer* vb = nullptr;
    EXPECT_EQ(dev->CreateVertexBuffer(0, 0, 0, POOL_MANAGED, &vb), ERR_INVALIDCALL);
    // A vertex of this format takes 40 bytes, so 39 cannot hold even one. The next check has
    // enough room and is refused for its vertex format instead.
    EXPECT_EQ(dev->CreateVertexBuffer(39, 0, 0x2C4, POOL_MANAGED, &vb),
              ERR_INVALIDCALL);  // less than a vertex
    EXPECT_EQ(dev->CreateVertexBuffer(40, 0, 0x1, POOL_MANAGED, &vb), ERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateVertexBuffer(40, USAGE_RENDERTARGET, 0, POOL_MANAGED, &vb), ERR_INVALIDCALL);
    ASSERT_EQ(dev->CreateVertexBuffer(1600 * 40, USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4, POOL_DEFAULT, &vb),
              OK);
    VertexBufferDesc d;
    ASSERT_EQ(vb->GetDesc(&d), OK);
    EXPECT_EQ(d.FVF, 0x2C4u);
    EXPECT_EQ(d.Size, 64000u);
    EXPECT_EQ(d.Usage, static_cast<uint32_t>(USAGE_WRITEONLY | USAGE_DYNAMIC));
    EXPECT_EQ(d.Pool, POOL_DEFAULT);
    vb->Release();
    IndexBuffer* ib = nullptr;
    // An index buffer takes the two index formats used in these tests, and a colour format is
    // refused.
    EXPECT_EQ(dev->CreateIndexBuffer(16, 0, FMT_A8R8G8B8, POOL_MANAGED, &ib), ERR_INVALIDCALL);
    ASSERT_EQ(dev->CreateIndexBuffer(16, 0, FMT_INDEX32, POOL_SYSTEMMEM, &ib), OK);
    ib->Release();
}

uint32_t pixel(Surface* s, int x, int y) {
    LockedRect lr;
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns one;
    // hence EXPECT_EQ here, while fill, being void, can stop at once.
    EXPECT_EQ(s->LockRect(&lr, nullptr, LOCK_READONLY), OK);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, 4);
    s->UnlockRect();
    return v;
}

// f is a plain function pointer, so the lambdas passed in cannot capture anything; a pixel's value
// has to come from its coordinates alone.
void fill(Surface* s, uint32_t (*f)(int, int)) {
    LockedRect lr;
    SurfaceDesc d;
    s->GetDesc(&d);
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), OK);
    for (uint32_t y = 0; y < d.Height; ++y)
        for (uint32_t x = 0; x < d.Width; ++x) {
            const uint32_t v = f(static_cast<int>(x), static_cast<int>(y));
            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    s->UnlockRect();
}

TEST_F(Gfx8Resource, CopyRectsBetweenShadows) {
    Surface *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(8, 8, FMT_A8R8G8B8, &a), OK);
    ASSERT_EQ(dev->CreateImageSurface(8, 8, FMT_A8R8G8B8, &b), OK);
    ASSERT_EQ(dev->CreateImageSurface(8, 8, FMT_R5G6B5, &c), OK);
    fill(a, [](int x, int y) { return static_cast<uint32_t>(y * 8 + x); });
    // Three pixels wide and two high. Placed at (4, 6) it covers x 4 to 6 and y 6 to 7, so source
    // (2, 1), value 10, lands at (4, 6) and source (4, 2), value 20, at (6, 7). The pixels to the
    // left and right must stay 0.
    const Rect r{2, 1, 5, 3};
    const Point at{4, 6};
    ASSERT_EQ(dev->CopyRects(a, &r, 1, b, &at), OK);
    EXPECT_EQ(pixel(b, 4, 6), 1u * 8 + 2);
    EXPECT_EQ(pixel(b, 6, 7), 2u * 8 + 4);
    EXPECT_EQ(pixel(b, 3, 6), 0u);
    EXPECT_EQ(pixel(b, 7, 6), 0u);

    // Nothing is copied when any rectangle is bad.
    const Rect two[2] = {{0, 0, 2, 2}, {6, 6, 9, 8}};
    // The second rectangle ends at x 9 on a surface 8 wide. The first is valid and would have put
    // 9 at (1, 1), so the 0 there shows that the rectangles are checked before copying starts.
    EXPECT_EQ(dev->CopyRects(a, two, 2, b, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(pixel(b, 1, 1), 0u);
    // The rectangle itself is valid, but three by two pixels placed at (7, 7) leave the target.
    const Point outside{7, 7};
    EXPECT_EQ(dev->CopyRects(a, &r, 1, b, &outside), ERR_INVALIDCALL);
    // A rectangle pointer with a count of 0 is refused; the whole surface is asked for with null
    // and 0 together.
    EXPECT_EQ(dev->CopyRects(a, &r, 0, b, nullptr), ERR_INVALIDCALL);
    EXPECT_EQ(dev->CopyRects(a, nullptr, 0, c, nullptr), ERR_INVALIDCALL);  // another format
    EXPECT_EQ(dev->CopyRects(a, nullptr, 0, a, nullptr), ERR_INVALIDCALL);
    LockedRect lr;
    a->LockRect(&lr, nullptr, 0);
    // The source is still locked here. The same call succeeds right after the unlock, so the lock
    // alone is the reason for the refusal.
    EXPECT_EQ(dev->CopyRects(a, nullptr, 0, b, nullptr), ERR_INVALIDCALL);  // locked
    a->UnlockRect();
    ASSERT_EQ(dev->CopyRects(a, nullptr, 0, b, nullptr), OK);  // the whole surface
    EXPECT_EQ(pixel(b, 7, 7), 63u);
    // Formats without a colour meaning copy as bytes.
    Surface *bumpA = nullptr, *bumpB = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(4, 4, FMT_V8U8, &bumpA), OK);
    ASSERT_EQ(dev->CreateImageSurface(4, 4, FMT_V8U8, &bumpB), OK);
    // 4 * 4 pixels of 2 bytes are 32 bytes, so byte 31 of the copy is its last.
    std::memset(CoreAccess::Bits(bumpA), 0x81, 32);
    ASSERT_EQ(dev->CopyRects(bumpA, nullptr, 0, bumpB, nullptr), OK);
    EXPECT_EQ(CoreAccess::Bits(bumpB)[31], 0x81);
    bumpA->Release();
    bumpB->Release();
    Surface* depth = nullptr;
    Surface* depth2 = nullptr;
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, FMT_D24S8, 0, &depth), OK);
    ASSERT_EQ(dev->CreateDepthStencilSurface(8, 8, FMT_D24S8, 0, &depth2), OK);
    EXPECT_EQ(dev->CopyRects(depth, nullptr, 0, depth2, nullptr), ERR_INVALIDCALL);
    for (Surface* s : {a, b, c, depth, depth2}) s->Release();
}

TEST_F(Gfx8Resource, CopyRectsDxtAndIntoCubeFaces) {
    Texture *src = nullptr, *dst = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, FMT_DXT3, POOL_SYSTEMMEM, &src), OK);
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, FMT_DXT3, POOL_MANAGED, &dst), OK);
    LockedRect lr;
    ASSERT_EQ(src->LockRect(1, &lr, nullptr, 0), OK);
    // Level 1 of an 8x8 texture is 4x4, a single DXT3 block of 16 bytes, so this fills the whole
    // level and byte 15 is its last.
    std::memset(lr.pBits, 0xA5, 16);
    src->UnlockRect(1);
    Surface *s1 = nullptr, *d1 = nullptr, *s0 = nullptr, *d0 = nullptr;
    src->GetSurfaceLevel(1, &s1);
    dst->GetSurfaceLevel(1, &d1);
    src->GetSurfaceLevel(0, &s0);
    dst->GetSurfaceLevel(0, &d0);
    ASSERT_EQ(dev->CopyRects(s1, nullptr, 0, d1, nullptr), OK);  // a whole 4x4 level of one block
    ASSERT_EQ(dst->LockRect(1, &lr, nullptr, LOCK_READONLY), OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[15], 0xA5);
    dst->UnlockRect(1);
    // Four pixels wide like a block, but it starts at x 2 and would cut two blocks in half. The
    // next rectangle lies on block edges and is accepted.
    const Rect half{2, 0, 6, 4};
    EXPECT_EQ(dev->CopyRects(s0, &half, 1, d0, nullptr), ERR_INVALIDCALL);
    const Rect block{4, 4, 8, 8};
    EXPECT_EQ(dev->CopyRects(s0, &block, 1, d0, nullptr), OK);
    for (Surface* s : {s0, s1, d0, d1}) s->Release();
    src->Release();
    dst->Release();

    // A system-memory staging surface onto a render-target cube face.
    Texture* staging = nullptr;
    CubeTexture* cube = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, FMT_X8R8G8B8, POOL_SYSTEMMEM, &staging), OK);
    ASSERT_EQ(dev->CreateCubeTexture(4, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &cube), OK);
    Surface *st = nullptr, *face = nullptr;
    staging->GetSurfaceLevel(0, &st);
    cube->GetCubeMapSurface(3, 0, &face);
    fill(st, [](int, int) { return 0xFF336699u; });
    rec.ClearLog();
    ASSERT_EQ(dev->CopyRects(st, nullptr, 0, face, nullptr), OK);
    // The face is a render target in the default pool, so the result is read from its stored bits
    // and not through a lock.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(CoreAccess::Bits(face)), 0xFF336699u);
    st->Release();
    face->Release();
    staging->Release();
    cube->Release();
}

}  // namespace
