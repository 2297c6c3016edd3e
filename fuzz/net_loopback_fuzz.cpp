// Pushes and pops a loopback queue as untrusted bytes say, against a plain
// model: a push is refused exactly when the entry would reach the queue's
// size, a pop gives the oldest entry whole or, into a short buffer, takes it
// and says so.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "fuzz_support.h"
#include "net/net_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LoopbackQueue q;
    que_LoopbackReset(&q);
    std::deque<std::vector<uint8_t>> model;
    uint32_t used = 0;
    static uint8_t bytes[kLinkDatagramMax + 16];
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const uint32_t n = (data[i + 1] | data[i + 2] << 8) % (kLinkDatagramMax + 16);
        if (data[i] & 1) {
            for (uint32_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(k + i);
            const bool fits = used + n + 4 < kLinkDatagramMax;
            fuzz_Check(que_LoopbackPush(&q, bytes, n) == (fits ? 0 : -1));
            if (fits) {
                model.emplace_back(bytes, bytes + n);
                used += n + 4;
            }
        } else {
            static uint8_t out[kLinkDatagramMax];
            const uint32_t room = data[i] & 2 ? n : sizeof out;
            uint32_t length = 0xFFFFFFFF;
            const int32_t r = que_LoopbackPop(&q, data[i] & 4 ? nullptr : out, room, &length);
            if (model.empty()) {
                fuzz_Check(r == -2);
                continue;
            }
            const std::vector<uint8_t>& want = model.front();
            fuzz_Check(length == want.size());
            const bool whole = !(data[i] & 4) && room >= want.size();
            fuzz_Check(r == (whole ? 0 : -1));
            if (whole && !want.empty()) fuzz_Check(std::memcmp(out, want.data(), want.size()) == 0);
            used -= static_cast<uint32_t>(want.size()) + 4;
            model.pop_front();
        }
        fuzz_Check(q.used == used && q.count == model.size());
    }
    return 0;
}
