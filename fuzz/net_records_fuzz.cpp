// Walks untrusted datagram bodies as message records in the three dispatch
// modes: every payload a handler gets lies inside the body, the unordered
// and ordered passes together deliver what the full pass delivers, and a
// body that runs past its end is counted as malformed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "net/net_link.h"

namespace {

const uint8_t* g_begin = nullptr;
const uint8_t* g_end = nullptr;
uint32_t g_delivered = 0;

void inside(uintptr_t peer, const uint8_t* payload, uint32_t length) {
    fuzz_Check(peer == 9);
    fuzz_Check(length == 0 || (payload >= g_begin && payload + length <= g_end));
    ++g_delivered;
}

const MessageTableRecord kTable[] = {{0, 1, inside, 0}, {3, 1, inside, 0}, {200, 1, inside, 0}, {0, 0, nullptr, 0}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MessageTableRecord** index = [] {
        fuzz_InitHeaps();
        const MessageTableRecord** i = nullptr;
        uint32_t n = 0;
        fuzz_Check(net_BuildHandlerIndex(&i, &n, kTable) == 0 && n == 201);
        return i;
    }();
    static ConnectionRecord record;
    const std::vector<uint8_t> body(data, data + size);  // exactly sized: reads past it are caught
    g_begin = body.data();
    g_end = body.data() + body.size();
    uint32_t counts[3];
    int32_t results[3];
    const uint32_t modes[3] = {0, kDispatchOnlyUnordered, kDispatchSkipUnordered};
    for (int m = 0; m < 3; ++m) {
        record.malformed = 0;
        record.ackNow = 0;
        g_delivered = 0;
        results[m] = net_DispatchMessages(&record, index, 201, inside, 9, body.data(),
                                          static_cast<uint32_t>(body.size()), modes[m]);
        fuzz_Check((results[m] == -1) == (record.malformed == 1));
        counts[m] = g_delivered;
    }
    fuzz_Check(results[0] == results[1] && results[1] == results[2]);
    fuzz_Check(counts[0] == counts[1] + counts[2]);
    return 0;
}
