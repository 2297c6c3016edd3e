// The client's link and a peer's over the seam's fake transport, whose
// faults the untrusted bytes choose: loss, duplication, reordering, delay,
// a burst lost one way and a silence the other. After the faulty frames
// and 64 clean ones every ordered and must-deliver message has arrived
// once and in order, no send-once message twice, no datagram is larger than
// a loopback queue takes, and the link is alive.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "net/net.h"
#include "seam_harness.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzz_InitHeaps();
        return true;
    }();
    (void)ready;
    if (size < 12) return 0;
    SeamFaults f;
    f.lossPercent = data[0] % 41;
    f.duplicatePercent = data[1] % 21;
    f.reorderPercent = data[2] % 101;
    f.reorderFrames = data[3] % 9;
    f.delayFrames = data[4] % 6;
    f.delaySpread = data[5] % 4 < f.delayFrames ? data[5] % 4 : f.delayFrames;
    f.burstAt = data[6];
    f.burstLength = data[7] % 40;
    f.silenceAt = data[8];
    f.silenceFrames = data[9] % 150;
    const uint32_t frames = 100 + data[10] * 2u;
    uint64_t seed = 0;
    for (size_t i = 11; i < size && i < 19; ++i) seed = seed << 8 | data[i];
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    {
        SeamHarness h(SeamMode::Transport, f, seed);
        for (uint32_t i = 0; i < frames; ++i) h.Frame(true);
        for (uint32_t i = 0; i < 64; ++i) h.Frame(false);
        fuzz_Check(h.Check(frames, false).empty());
        fuzz_Check(h.alive());
        fuzz_Check(h.largestDatagram() <= kLinkSendMax);
    }
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
