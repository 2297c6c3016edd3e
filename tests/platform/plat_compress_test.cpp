// The compression component: what it squeezes comes back whole, and a
// damaged or truncated stream, or one that expands past its room, fails
// without writing or reading outside its buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/compress/plat_compress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The input compressed into a block of exactly the bytes it reports.
Bytes compress(const Bytes& in, uint32_t capacity = 70000) {
    // The default capacity covers the largest sample even when nothing matches: 65536 bytes of
    // noise need 512 control bytes on top, 66048 in all.
    Bytes out(capacity);
    const uint32_t bits =
        plat_CompressBuffer(in.data(), static_cast<uint32_t>(in.size()), out.data(), capacity);
    if (bits == kPlatCompressFailed) return {0xFF, 0xFF};
    EXPECT_EQ(bits % 8, 0u);
    out.resize(bits / 8);
    return out;
}

int32_t expand(const Bytes& stream, uint32_t capacity, Bytes* out) {
    // A copy has storage for just the stream, whereas the vector from compress keeps its full
    // capacity after the resize; a memory checker can then see a read past the end.
    Bytes in(stream);
    out->assign(capacity, 0);
    const int32_t n = plat_ExpandBuffer(in.data(), static_cast<uint32_t>(in.size()), out->data(), capacity);
    if (n >= 0) out->resize(static_cast<uint32_t>(n));
    return n;
}

Bytes sample(const std::string& kind, uint32_t n) {
    // Seeding with the length makes every run produce the same bytes for a given kind and size.
    std::mt19937 random(n);
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (kind == "zeros") b[i] = 0;
        if (kind == "noise") b[i] = static_cast<uint8_t>(random());
        if (kind == "text") b[i] = static_cast<uint8_t>("the host sends the state of every player "[i % 41]);
        if (kind == "mixed") b[i] = static_cast<uint8_t>(random() % 4 == 0 ? random() : i / 64);
    }
    return b;
}

TEST(PlatCompressTest, RoundTrips) {
    EXPECT_EQ(plat_Compressor.init(), 0);
    // The sizes sit on the format's edges: 3 is the shortest match, 128 the longest literal run,
    // and 131 is one literal plus the longest match of 130. 65536 is one more than a two-byte
    // distance can hold.
    for (const char* kind : {"zeros", "noise", "text", "mixed"})
        for (uint32_t n : {0u, 1u, 3u, 4u, 5u, 127u, 128u, 129u, 131u, 1000u, 65536u}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(n));
            const Bytes in = sample(kind, n);
            const Bytes stream = compress(in);
            Bytes out;
            ASSERT_EQ(expand(stream, n, &out), static_cast<int32_t>(n));
            EXPECT_EQ(out, in);
        }
}

TEST(PlatCompressTest, RunsShrinkAndNoiseGrowsLittle) {
    EXPECT_LT(compress(sample("zeros", 1000)).size(), 40u);
    EXPECT_LT(compress(sample("text", 1000)).size(), 100u);
    // Noise costs one control byte per run of up to 128 literals, so 1000 bytes may grow by 7 + 1
    // = 8.
    EXPECT_LE(compress(sample("noise", 1000)).size(), 1000u + 1000u / 128 + 1);
}

TEST(PlatCompressTest, ACompressionThatDoesNotFitFails) {
    const Bytes noise = sample("noise", 200);
    Bytes out(150);
    EXPECT_EQ(plat_CompressBuffer(noise.data(), 200, out.data(), 150), kPlatCompressFailed);
    EXPECT_EQ(plat_CompressBuffer(nullptr, 5, out.data(), 150), kPlatCompressFailed);
    EXPECT_EQ(plat_CompressBuffer(noise.data(), 0, nullptr, 0), 0u);
}

TEST(PlatCompressTest, DamagedStreamsFail) {
    struct Case {
        const char* name;
        Bytes stream;
        uint32_t capacity;
    };
    // A control byte below 0x80 announces that value plus one literals, so 0x04 promises five.
    // From 0x80 up it is a match of the low seven bits plus 3, followed by its distance, low byte
    // first.
    const Case cases[] = {
        {"a literal run past the end", {0x04, 'a', 'b'}, 64},
        {"a match without its distance", {0x00, 'a', 0x80}, 64},
        {"a match with half its distance", {0x00, 'a', 0x80, 0x01}, 64},
        {"distance 0", {0x00, 'a', 0x80, 0x00, 0x00}, 64},
        {"a distance before the start", {0x00, 'a', 0x80, 0x02, 0x00}, 64},
        {"a match before any output", {0x80, 0x01, 0x00}, 64},
        {"literals past the room", {0x03, 'a', 'b', 'c', 'd'}, 3},
        {"a match past the room", {0x00, 'a', 0xFF, 0x01, 0x00}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        EXPECT_EQ(expand(c.stream, c.capacity, &out), kPlatExpandFailed);
    }
    Bytes out;
    // The stream refused above for lack of room fits exactly here: one literal and 0x7F + 3 = 130
    // copies. At distance 1 the match reads bytes it has just written.
    EXPECT_EQ(expand({0x00, 'a', 0xFF, 0x01, 0x00}, 131, &out), 131);
    EXPECT_EQ(out, Bytes(131, 'a'));
    EXPECT_EQ(expand({}, 0, &out), 0);
}

TEST(PlatCompressTest, EveryTruncationOfAStreamFailsOrComesShort) {
    const Bytes in = sample("mixed", 3000);
    const Bytes stream = compress(in);
    // A cut between two codes leaves a valid shorter stream, so success is allowed, but only with
    // a proper prefix of the input.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
        Bytes out;
        const int32_t n = expand(Bytes(stream.begin(), stream.begin() + cut), 3000, &out);
        if (n >= 0) {
            EXPECT_LT(n, 3000);
            EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
        }
    }
}

}  // namespace
