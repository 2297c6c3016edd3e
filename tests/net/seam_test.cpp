// The client's link steps and a peer's link over a faulty transport, and a
// host with its own client over the loopback queues: 2,000 frames of
// traffic both ways, then 64 clean frames that must deliver everything
// queued before them.
#include <gtest/gtest.h>

#include "net/net.h"
#include "seam_harness.h"
#include "session/session.h"
#include "testkit/heaps.h"

namespace {

constexpr uint32_t kFaultyFrames = 2000;
constexpr uint32_t kCleanFrames = 64;

struct SeamRow {
    const char* name;
    SeamFaults faults;
};

void PrintTo(const SeamRow& row, std::ostream* os) { *os << row.name; }

SeamFaults loss(uint32_t percent) {
    SeamFaults f;
    f.lossPercent = percent;
    return f;
}

const SeamRow kRows[] = {
    {"Clean", {}},
    {"Loss5", loss(5)},
    {"Loss30", loss(30)},
    {"Duplicate10", [] { SeamFaults f; f.duplicatePercent = 10; return f; }()},
    // Every datagram held back 0..4 frames: overtaken by up to 8 others.
    {"ReorderWithin8", [] { SeamFaults f; f.reorderPercent = 80; f.reorderFrames = 4; return f; }()},
    {"Delay3pm2", [] { SeamFaults f; f.delayFrames = 3; f.delaySpread = 2; return f; }()},
    {"TwentyLostInARow", [] { SeamFaults f; f.burstAt = 700; f.burstLength = 20; return f; }()},
    {"OneWaySilence120", [] { SeamFaults f; f.silenceAt = 900; f.silenceFrames = 120; return f; }()},
    {"Mixed", [] {
         SeamFaults f;
         f.lossPercent = 5;
         f.duplicatePercent = 1;
         f.reorderPercent = 5;
         f.reorderFrames = 4;
         f.delayFrames = 2;
         f.delaySpread = 1;
         return f;
     }()},
};

// Every network and session word as at program start, before and after.
template <typename Row>
class FreshWords : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        net_Reset();
        session_Reset();
    }
    void TearDown() override {
        net_Reset();
        session_Reset();
    }
};

using NetSeam = FreshWords<SeamRow>;

TEST_P(NetSeam, DeliversEveryMessageOnceInOrder) {
    GlobalHeaps heaps(0x800000);
    ASSERT_TRUE(heaps.ok);
    const SeamRow& row = GetParam();
    SeamHarness h(SeamMode::Transport, row.faults, 1234);
    for (uint32_t i = 0; i < kFaultyFrames; ++i) h.Frame(true);
    for (uint32_t i = 0; i < kCleanFrames; ++i) h.Frame(false);
    const bool clean = std::string(row.name) == "Clean";
    EXPECT_EQ(h.Check(kFaultyFrames, clean), "");
    EXPECT_TRUE(h.alive());
    EXPECT_LE(h.largestDatagram(), kLinkSendMax);
}

INSTANTIATE_TEST_SUITE_P(Rows, NetSeam, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SeamRow>& i) { return std::string(i.param.name); });

struct LoopbackRow {
    const char* name;
    SeamMode mode;
    uint32_t fillAt;  // the frame whose host datagram finds the queue full; 0 none
};

const LoopbackRow kLoopbackRows[] = {
    {"SinglePlay", SeamMode::Loopback, 0},
    {"SinglePlayQueueFull", SeamMode::Loopback, 500},
    {"HostInSession", SeamMode::LoopbackHost, 0},
};

void PrintTo(const LoopbackRow& row, std::ostream* os) { *os << row.name; }

using NetLoopback = FreshWords<LoopbackRow>;

TEST_P(NetLoopback, OwnClientWithoutTheTransport) {
    GlobalHeaps heaps(0x800000);
    ASSERT_TRUE(heaps.ok);
    const LoopbackRow& row = GetParam();
    SeamHarness h(row.mode, SeamFaults{}, 99);
    for (uint32_t i = 0; i < kFaultyFrames + kCleanFrames; ++i) {
        if (row.fillAt && i == row.fillAt) h.FillHostQueue();
        h.Frame(false);
    }
    // A lost datagram's send-once messages are gone with it.
    EXPECT_EQ(h.Check(kFaultyFrames, row.fillAt == 0), "");
    EXPECT_TRUE(h.alive());
    EXPECT_LE(h.largestDatagram(), kLinkSendMax);
    EXPECT_EQ(h.tableSends(), 0u);
    if (row.mode == SeamMode::Loopback) {
        EXPECT_EQ(h.tableCalls(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, NetLoopback, ::testing::ValuesIn(kLoopbackRows),
                         [](const ::testing::TestParamInfo<LoopbackRow>& i) { return std::string(i.param.name); });

}  // namespace
