// Pushes, pops, holds, releases, resets and in-place builds of a loopback
// queue as untrusted bytes say, against a plain model: a push or commit is
// refused exactly when the entry would reach the queue's size, a pop or hold
// gives the oldest entry whole or, into a short buffer, takes it and says
// so, and the entry held is read where it lies with none of its bytes
// changed by anything done to the queue until it is released.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz_support.h"
#include "net/net_link.h"

namespace {

void pattern(uint8_t* bytes, uint32_t n, size_t seed) {
    for (uint32_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(k + seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoopbackQueue q;
    que_LoopbackReset(&q);
    if (q.held) que_LoopbackRelease(&q, q.data + 4);
    std::deque<std::vector<uint8_t>> model;
    uint32_t used = 0;
    std::vector<uint8_t> held;
    const uint8_t* heldAt = nullptr;
    static uint8_t bytes[kLinkDatagramMax + 16];
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const uint8_t op = data[i];
        const uint32_t n = (data[i + 1] | data[i + 2] << 8) % (kLinkDatagramMax + 16);
        if (op & 1) {
            int32_t r;
            uint32_t pushed = n;
            uint8_t* room = op & 2 ? que_LoopbackReserve(&q) : nullptr;
            if (room) {
                // Built in place: at most what the room holds.
                pushed = n % (kLinkSendMax + 1);
                pattern(room, pushed, i);
                r = que_LoopbackCommit(&q, pushed);
            } else {
                pattern(bytes, n, i);
                r = que_LoopbackPush(&q, bytes, n);
            }
            const bool fits = used + pushed + 4 < kLinkDatagramMax;
            fuzz_Check(r == (fits ? 0 : -1));
            if (fits) {
                pattern(bytes, pushed, i);
                model.emplace_back(bytes, bytes + pushed);
                used += pushed + 4;
            }
        } else if (op & 8) {
            const uint8_t* at = nullptr;
            uint32_t length = 0xFFFFFFFF;
            const int32_t r = que_LoopbackHold(&q, &at, &length);
            if (model.empty()) {
                fuzz_Check(r == -2);
            } else if (heldAt) {
                fuzz_Check(r == -3);
            } else {
                fuzz_Check(r == 0 && length == model.front().size());
                held = model.front();
                heldAt = at;
                used -= length + 4;
                model.pop_front();
            }
        } else if (op & 16) {
            // Anything but the held entry's bytes releases nothing.
            const bool right = !(op & 2);
            que_LoopbackRelease(&q, right || !heldAt ? heldAt : heldAt + 1);
            if (right) heldAt = nullptr;
            fuzz_Check(heldAt ? q.held != 0 : q.held == 0);
        } else if (op & 32) {
            que_LoopbackReset(&q);
            model.clear();
            used = 0;
        } else {
            static uint8_t out[kLinkDatagramMax];
            const uint32_t room = op & 2 ? n : sizeof out;
            uint32_t length = 0xFFFFFFFF;
            const int32_t r = que_LoopbackPop(&q, op & 4 ? nullptr : out, room, &length);
            if (model.empty()) {
                fuzz_Check(r == -2);
                continue;
            }
            const std::vector<uint8_t>& want = model.front();
            fuzz_Check(length == want.size());
            const bool whole = !(op & 4) && room >= want.size();
            fuzz_Check(r == (whole ? 0 : -1));
            if (whole && !want.empty()) fuzz_Check(std::memcmp(out, want.data(), want.size()) == 0);
            used -= static_cast<uint32_t>(want.size()) + 4;
            model.pop_front();
        }
        fuzz_Check(q.used == used && q.count == model.size());
        if (heldAt && !held.empty()) fuzz_Check(std::memcmp(heldAt, held.data(), held.size()) == 0);
    }
    if (heldAt) que_LoopbackRelease(&q, heldAt);
    return 0;
}
