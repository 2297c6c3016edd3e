// Received datagrams and compressed streams from anyone: each input is
// decoded as a datagram into a destination of a size its first bytes
// choose, a compressed payload expanded, and the input itself expanded as
// a stream and squeezed and expanded back. Buffers are of their exact
// size, so any read or write outside them is caught; what is taken must
// frame back to the same payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "net/net_socket.h"
#include "platform/compress/plat_compress.h"

namespace {

void checkDecode(const uint8_t* data, size_t size) {
    const uint32_t n = static_cast<uint32_t>(size);
    const uint32_t capacity = size >= 2 ? (data[0] | data[1] << 8) % 1100 : 0;
    std::vector<uint8_t> datagram(data, data + size);
    std::vector<uint8_t> destination(capacity);
    SocketDecoded out{};
    const int32_t result = socket_Decode(datagram.data(), n, destination.data(), capacity, &out);
    if (result != 0) {
        fuzz_Check(result == kSocketBadCheck || result == kSocketTooBig);
        fuzz_Check(out.length == 0 && out.headerLength == 0 && out.compressed == 0);
        return;
    }
    fuzz_Check(out.length > 0 && out.length <= capacity && out.length + out.headerLength == n);
    fuzz_Check(out.headerLength == kSocketShortHeader || out.headerLength >= kSocketLongHeader);
    // What was taken frames back to a datagram that reads the same.
    std::vector<uint8_t> framed(out.length + kSocketLongHeader);
    const uint32_t framedLength = out.headerLength == kSocketShortHeader
                                      ? socket_FrameShort(destination.data(), out.length, framed.data())
                                      : socket_FrameLong(destination.data(), out.length, 0, framed.data());
    std::vector<uint8_t> again(out.length);
    SocketDecoded back{};
    fuzz_Check(socket_Decode(framed.data(), framedLength, again.data(), out.length, &back) == 0);
    fuzz_Check(back.length == out.length && std::memcmp(again.data(), destination.data(), out.length) == 0);
    if (!out.compressed) return;
    std::vector<uint8_t> expanded(capacity);
    const int32_t e = plat_ExpandBuffer(destination.data(), out.length, expanded.data(), capacity);
    fuzz_Check(e == kPlatExpandFailed || (e >= 0 && static_cast<uint32_t>(e) <= capacity));
}

void checkStream(const uint8_t* data, size_t size) {
    const uint32_t n = static_cast<uint32_t>(size);
    std::vector<uint8_t> stream(data, data + size);
    std::vector<uint8_t> expanded(kSocketScratchSize);
    const int32_t e = plat_ExpandBuffer(stream.data(), n, expanded.data(), kSocketScratchSize);
    fuzz_Check(e == kPlatExpandFailed || (e >= 0 && static_cast<uint32_t>(e) <= kSocketScratchSize));
    std::vector<uint8_t> squeezed(n + n / 128 + 1);
    const uint32_t bits =
        plat_CompressBuffer(stream.data(), n, squeezed.data(), static_cast<uint32_t>(squeezed.size()));
    fuzz_Check(bits != kPlatCompressFailed && bits % 8 == 0 && bits / 8 <= squeezed.size());
    std::vector<uint8_t> back(size);
    fuzz_Check(plat_ExpandBuffer(squeezed.data(), bits / 8, back.data(), n) == static_cast<int32_t>(n));
    fuzz_Check(size == 0 || std::memcmp(back.data(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kSocketLocalMax) return 0;
    checkDecode(data, size);
    checkStream(data, size);
    return 0;
}
