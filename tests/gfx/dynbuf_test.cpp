// The dynamic vertex and index buffers: appending, wrapping with a discard,
// the capacity, locking what is left and giving back what was not written.
#include "ghw_fixture.h"
#include "platform/gfx8/core/core.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// Gives each test a vertex buffer of 1600 vertices of 40 bytes and an index buffer of 8192 16-bit
// indices, with a log that holds nothing but Lock calls.
class GhwDynamic : public GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        Open();
        ASSERT_EQ(vb.Create(kTLVertexFvf, 40, 1600), kGhwOk);
        ASSERT_EQ(ib.Create(8192), kGhwOk);
        // Filtering and clearing come after the buffers are made, so that the log starts with the
        // test's own first lock.
        rec.SetFilter({gfx8::Method::Lock});
        rec.ClearLog();
    }
    void TearDown() override {
        vb.Release();
        ib.Release();
        GhwTest::TearDown();
    }
    // Locks count vertices and gives them back; the first vertex, or -1.
    int64_t Append(uint32_t count) {
        // The int64_t result has room for every uint32_t position beside the -1 for a refused
        // lock.
        uint32_t first = 0;
        void* p = nullptr;
        if (vb.Lock(count, &first, &p) != kGhwOk) return -1;
        EXPECT_NE(p, nullptr);
        vb.Unlock();
        return first;
    }
    // The device counts in bytes, so callers multiply by 40: ten vertices from the start are
    // offset 0 and size 400.
    Pattern LockOf(uint32_t offsetBytes, uint32_t sizeBytes, uint32_t flags) const {
        return Op(gfx8::Method::Lock, {Id(vb), offsetBytes, sizeBytes, flags});
    }
    static uint32_t Id(const DynamicVB& b) { return gfx8::CoreAccess::Id(b.buffer); }

    DynamicVB vb;
    DynamicIB ib;
};

// NOOVERWRITE promises that vertices already handed to the device stay untouched, so it need not
// wait for draws that still read them.
constexpr uint32_t kAppend = gfx8::LOCK_NOOVERWRITE | gfx8::LOCK_NOSYSLOCK;
// DISCARD gives up the old contents, so the device may hand out other memory while earlier draws
// finish with the old.
constexpr uint32_t kRestart = gfx8::LOCK_DISCARD | gfx8::LOCK_NOSYSLOCK;

TEST_F(GhwDynamic, ANewBufferStartsWithADiscardAndThenAppends) {
    EXPECT_EQ(Append(10), 0);
    EXPECT_EQ(Append(20), 10);
    EXPECT_EQ(vb.cursor, 30u);
    EXPECT_CALLS_EXACTLY(Calls(), {LockOf(0, 400, kRestart), LockOf(400, 800, kAppend)});
}

// 1000 + 700 is more than 1600, so the second lock restarts at 0 instead of being split; its 700
// vertices are 28000 bytes.
TEST_F(GhwDynamic, ALockThatDoesNotFitWrapsToTheStart) {
    EXPECT_EQ(Append(1000), 0);
    EXPECT_EQ(Append(700), 0);
    EXPECT_EQ(vb.cursor, 700u);
    EXPECT_CALLS_EXACTLY(Calls(), {LockOf(0, 40000, kRestart), LockOf(0, 28000, kRestart)});
}

// 1600 vertices do not fit behind the first 100 but do fill the buffer from its start. One more
// can never fit, so it fails without moving the cursor.
TEST_F(GhwDynamic, ExactlyTheCapacityWrapsAndOneMoreFails) {
    EXPECT_EQ(Append(100), 0);
    EXPECT_EQ(Append(1600), 0);
    EXPECT_EQ(vb.cursor, 1600u);
    // Both start out non-zero, so that the zero and the null afterwards must come from the failed
    // Lock.
    uint32_t first = 7;
    void* p = &first;
    EXPECT_EQ(vb.Lock(1601, &first, &p), kGhwFailed);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(vb.cursor, 1600u);
}

// Only ten vertices are left, fewer than the sixteen worth appending to, so the whole buffer is
// offered from its start.
TEST_F(GhwDynamic, LockingWhatIsLeftWrapsWhenLittleIsLeft) {
    EXPECT_EQ(Append(1590), 0);
    uint32_t count = 0, first = 9;
    void* p = nullptr;
    ASSERT_EQ(vb.LockRemaining(&count, &first, &p), kGhwOk);
    EXPECT_EQ(count, 1600u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(vb.lastCount, 1600u);
    // Only ten written: the next lock goes on right behind them.
    ASSERT_EQ(vb.UnlockUsed(10), kGhwOk);
    EXPECT_EQ(vb.cursor, 10u);
    EXPECT_EQ(Append(5), 10);
}

// 100 + 1484 = 1584 leaves exactly sixteen, the smallest remainder that is still handed out
// without a wrap.
TEST_F(GhwDynamic, LockingWhatIsLeftAppendsWhileSixteenFit) {
    EXPECT_EQ(Append(100), 0);
    EXPECT_EQ(Append(1484), 100);  // sixteen left
    uint32_t count = 0, first = 0;
    void* p = nullptr;
    ASSERT_EQ(vb.LockRemaining(&count, &first, &p), kGhwOk);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(first, 1584u);
    vb.Unlock();
    // The two Append calls are in the log as well, so this looks for the lock among them rather
    // than for it alone.
    EXPECT_CALLS_IN_ORDER(Calls(), {LockOf(1584 * 40, 16 * 40, kAppend)});
}

// A second lock is refused while the first is open and nulls its pointer, but leaves the first
// open, so exactly one Unlock succeeds afterwards.
TEST_F(GhwDynamic, LocksAndUnlocksInTheWrongOrderFail) {
    EXPECT_EQ(vb.Unlock(), kGhwFailed);
    EXPECT_EQ(vb.UnlockUsed(0), kGhwFailed);
    uint32_t first = 0;
    void* p = nullptr;
    ASSERT_EQ(vb.Lock(4, &first, &p), kGhwOk);
    void* again = &first;
    EXPECT_EQ(vb.Lock(4, &first, &again), kGhwFailed);
    EXPECT_EQ(again, nullptr);
    uint32_t count = 99;
    EXPECT_EQ(vb.LockRemaining(&count, &first, &again), kGhwFailed);
    EXPECT_EQ(vb.Unlock(), kGhwOk);
    EXPECT_EQ(vb.Unlock(), kGhwFailed);
}

// The second lock at 8 shows the shared buffer appending; after BeginScene the same lock lands at
// 0 again.
TEST_F(GhwDynamic, ASceneStartRestartsTheLayersBuffers) {
    DynamicVB& layer = ghw_Module.vb;
    uint32_t first = 0;
    void* p = nullptr;
    ASSERT_EQ(layer.Lock(8, &first, &p), kGhwOk);
    layer.Unlock();
    ASSERT_EQ(layer.Lock(8, &first, &p), kGhwOk);
    layer.Unlock();
    EXPECT_EQ(first, 8u);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    ASSERT_EQ(layer.Lock(8, &first, &p), kGhwOk);
    layer.Unlock();
    EXPECT_EQ(first, 0u);
}

// 0x10000000 vertices of 40 bytes are 10737418240 bytes, more than 32 bits hold. After that
// refusal the same object can still be created.
TEST_F(GhwDynamic, WithoutABufferNothingLocks) {
    DynamicVB none;
    uint32_t first = 0, count = 0;
    void* p = nullptr;
    EXPECT_EQ(none.Lock(4, &first, &p), kGhwFailed);
    EXPECT_EQ(none.LockRemaining(&count, &first, &p), kGhwFailed);
    EXPECT_EQ(none.Release(), kGhwFailed);
    // A size whose bytes do not fit a 32-bit length is refused.
    EXPECT_EQ(none.Create(kTLVertexFvf, 40, 0x10000000), kGhwFailed);
    EXPECT_EQ(none.buffer, nullptr);
    // A second Create keeps the buffer there is.
    ASSERT_EQ(none.Create(kTLVertexFvf, 40, 16), kGhwOk);
    gfx8::VertexBuffer* kept = none.buffer;
    EXPECT_EQ(none.Create(kTLVertexFvf, 40, 32), kGhwFailed);
    EXPECT_EQ(none.buffer, kept);
    EXPECT_EQ(none.capacity, 16u);
    EXPECT_EQ(none.Release(), kGhwOk);
    EXPECT_EQ(none.buffer, nullptr);
}

// Of 8000 locked indices 6000 are used, so the cursor falls back to 6000, and 2192 more fill the
// buffer to 8192. Offsets and sizes in the log are doubled, as an index takes two bytes, and the
// refused 8193 leaves no entry there.
TEST_F(GhwDynamic, IndicesRingTheSameWay) {
    uint32_t first = 0;
    uint16_t* p = nullptr;
    ASSERT_EQ(ib.Lock(8000, &first, &p), kGhwOk);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ib.UnlockUsed(6000), kGhwOk);
    EXPECT_EQ(ib.cursor, 6000u);
    ASSERT_EQ(ib.Lock(2192, &first, &p), kGhwOk);
    EXPECT_EQ(first, 6000u);
    ASSERT_EQ(ib.Unlock(), kGhwOk);
    ASSERT_EQ(ib.Lock(1, &first, &p), kGhwOk);  // full: starts over
    EXPECT_EQ(first, 0u);
    ASSERT_EQ(ib.Unlock(), kGhwOk);
    EXPECT_EQ(ib.Lock(8193, &first, &p), kGhwFailed);
    uint32_t count = 0;
    ASSERT_EQ(ib.LockRemaining(&count, &first, &p), kGhwOk);
    EXPECT_EQ(count, 8191u);
    EXPECT_EQ(first, 1u);
    ASSERT_EQ(ib.Unlock(), kGhwOk);
    const uint32_t id = gfx8::CoreAccess::Id(ib.buffer);
    EXPECT_CALLS_EXACTLY(
        Calls(),
        {Op(gfx8::Method::Lock, {id, 0, 16000, kRestart}), Op(gfx8::Method::Lock, {id, 12000, 4384, kAppend}),
         Op(gfx8::Method::Lock, {id, 0, 2, kRestart}), Op(gfx8::Method::Lock, {id, 2, 16382, kAppend})});
}

}  // namespace
