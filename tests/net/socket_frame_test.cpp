// The datagram framing as functions of bytes: the check word and its
// hidden CRC, both forms, both readings of a received datagram, single-bit
// damage and hostile datagrams in buffers of their exact size, so the
// address checker sees any read outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/net_socket.h"
#include "runtime/crc32.h"
#include "runtime/le32.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is from + i cut to 8 bits, so the pattern starts again after 256 bytes; counting(1000,
// 0x41) covers every byte value.
Bytes counting(uint32_t n, uint8_t from = 0) {
    Bytes b(n);
    for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
    return b;
}

// The buffer gets exactly the payload plus 4 header bytes, so the address checker also sees a
// framing call that writes too much. EXPECT is used because ASSERT cannot return from a function
// with a result.
Bytes frameShort(const Bytes& payload) {
    Bytes out(payload.size() + kSocketShortHeader);
    EXPECT_EQ(socket_FrameShort(payload.data(), static_cast<uint32_t>(payload.size()), out.data()),
              out.size());
    return out;
}

Bytes frameLong(const Bytes& payload, uint8_t flags) {
    Bytes out(payload.size() + kSocketLongHeader);
    EXPECT_EQ(socket_FrameLong(payload.data(), static_cast<uint32_t>(payload.size()), flags, out.data()),
              out.size());
    return out;
}

// result is the decoder's return code. On a failure out.length is 0, so payload comes out empty.
struct Decoded {
    int32_t result;
    SocketDecoded out;
    Bytes payload;
};

// The datagram copied into a block of its exact size, decoded into one of
// exactly capacity bytes.
Decoded decode(const Bytes& datagram, uint32_t capacity) {
    // A vector copy is a heap block of its own, so one byte read past the datagram leaves the
    // block. Empty input and zero capacity are passed as null pointers.
    std::vector<uint8_t> in(datagram);
    std::vector<uint8_t> destination(capacity);
    Decoded d{};
    d.result = socket_Decode(in.empty() ? nullptr : in.data(), static_cast<uint32_t>(in.size()),
                             destination.empty() ? nullptr : destination.data(), capacity, &d.out);
    // The destination is full capacity long, but out.length says how much of it was decoded; the
    // tests compare that part.
    d.payload.assign(destination.begin(), destination.begin() + d.out.length);
    return d;
}

// These nine digits are the usual check input for CRCs. 0x0376E6E7 is the result of the
// unreflected CRC-32 without a final inversion; the reflected one used by zip gives 0xCBF43926.
TEST(SocketFrameTest, TheCrcOfTheCheckWord) { EXPECT_EQ(crc32_Compute("123456789", 9), 0x0376E6E7u); }

// 31 bytes is the largest payload sent unchanged: the CRC needs 32 bytes to hide in, one bit in
// each.
TEST(SocketFrameTest, AShortPayloadCarriesItsCrcAsTheCheckWord) {
    const Bytes payload = counting(31);
    const Bytes out = frameShort(payload);
    ASSERT_EQ(out.size(), 35u);
    EXPECT_EQ(le32_Read(out.data()), 0x6E6BF499u);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.begin() + 4));
}

// From 32 bytes on, bit i of the CRC replaces bit 0 of payload byte i, and the check word keeps
// the 32 bits pushed out. Counting bytes have bit 0 set at every odd i, which gives 0xAAAAAAAA.
// The CRC's low byte 0x50 has bits 4 and 6 set, so bytes 4 and 6 go out as 5 and 7, and the other
// even bytes stay even.
TEST(SocketFrameTest, ALongerPayloadHidesItsCrcInItsFirstBytes) {
    const Bytes payload = counting(32);
    const uint32_t crc = crc32_Compute(payload.data(), 32);
    ASSERT_EQ(crc, 0x8F819950u);
    const Bytes out = frameShort(payload);
    ASSERT_EQ(out.size(), 36u);
    EXPECT_EQ(le32_Read(out.data()), 0xAAAAAAAAu);
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 12),
              (Bytes{0x00, 0x00, 0x02, 0x02, 0x05, 0x04, 0x07, 0x06}));
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(out[4 + i], (i & 0xFE) | ((crc >> i) & 1)) << i;
}

// The 12 header bytes are a zero word, the payload's CRC at 4, the flags at 8, the header length
// at 9 and two zero bytes. The zero word tells this form from the short one.
TEST(SocketFrameTest, TheLongForm) {
    const Bytes payload = {7, 8, 9};
    const Bytes out = frameLong(payload, kSocketFlagCompressed);
    const uint32_t crc = crc32_Compute(payload.data(), 3);
    Bytes expected = {0, 0, 0, 0, 0, 0, 0, 0, 1, 12, 0, 0, 7, 8, 9};
    le32_Write(expected.data() + 4, crc);
    EXPECT_EQ(out, expected);
}

TEST(SocketFrameTest, EachFormReadsBack) {
    // The sizes lie on both sides of 32, where the short form starts to hide its CRC, so restoring
    // the displaced bits is tested too.
    for (uint32_t n : {1u, 31u, 32u, 33u, 40u, 1000u}) {
        SCOPED_TRACE(n);
        const Bytes payload = counting(n, 0x41);
        Decoded s = decode(frameShort(payload), n);
        ASSERT_EQ(s.result, 0);
        EXPECT_EQ(s.payload, payload);
        EXPECT_EQ(s.out.headerLength, 4u);
        EXPECT_EQ(s.out.compressed, 0u);
        Decoded l = decode(frameLong(payload, kSocketFlagCompressed), n);
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(l.payload, payload);
        EXPECT_EQ(l.out.headerLength, 12u);
        EXPECT_EQ(l.out.compressed, 1u);
        EXPECT_EQ(decode(frameLong(payload, 0), n).out.compressed, 0u);
    }
}

TEST(SocketFrameTest, ALongFormMayCarryALongerHeader) {
    const Bytes payload = counting(40, 3);
    Bytes d = frameLong(payload, 0);
    // Four bytes go in between header and payload, and byte 9 grows from 12 to 16 to match. The
    // stored CRC stays valid because it covers the payload alone.
    d.insert(d.begin() + 12, {0xEE, 0xEE, 0xEE, 0xEE});
    d[9] = 16;
    const Decoded r = decode(d, 40);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.out.headerLength, 16u);
    EXPECT_EQ(r.payload, payload);
}

// A short payload whose first 32 bytes are even goes out with a check word
// of 0 and byte 5's bit 0 as datagram byte 9, the long form's header length.
TEST(SocketFrameTest, AnEvenPayloadIsTakenByTheSecondReading) {
    struct Case {
        uint8_t byte5;
        uint8_t wireByte9;
        int32_t result;
    };
    // Wire byte 9 is payload byte 5 with a CRC bit in bit 0. Read as a header length, 1 is below
    // the minimum of 12 and the datagram is refused. 17 and 241 do not stop the decoder from
    // trying the short form, which restores the payload.
    for (const Case& c : {Case{0x00, 0x01, kSocketBadCheck}, Case{0x10, 0x11, 0}, Case{0xF0, 0xF1, 0}}) {
        SCOPED_TRACE(c.byte5);
        Bytes payload(40, 0);
        payload[5] = c.byte5;
        const Bytes wire = frameShort(payload);
        ASSERT_EQ(le32_Read(wire.data()), 0u);
        ASSERT_EQ(wire[9], c.wireByte9);
        const Decoded r = decode(wire, 40);
        EXPECT_EQ(r.result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(r.out.headerLength, 4u);
            EXPECT_EQ(r.payload, payload);
        }
    }
}

TEST(SocketFrameTest, EverySingleBitFlipIsABadCheck) {
    const Bytes wire = frameShort(counting(40));
    ASSERT_EQ(wire.size(), 44u);
    int flips = 0;
    // The flips cover the check word as well as the payload: 44 bytes of 8 bits make 352 cases.
    for (uint32_t bit = 0; bit < wire.size() * 8; ++bit, ++flips) {
        Bytes damaged = wire;
        damaged[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        const Decoded r = decode(damaged, 64);
        EXPECT_EQ(r.result, kSocketBadCheck) << bit;
        EXPECT_EQ(r.out.length, 0u);
    }
    EXPECT_EQ(flips, 352);
}

TEST(SocketFrameTest, HostileDatagramsFailWithoutReadingPastThem) {
    // A fixed seed gives the same noise on every run, so a failing case can be repeated.
    std::mt19937 random(7);
    const auto noise = [&](uint32_t n) {
        Bytes b(n);
        for (uint8_t& v : b) v = static_cast<uint8_t>(random());
        return b;
    };
    // The zero word asks for the long reading; the bytes at the CRC's place are noise, so no
    // header length can make the datagram valid.
    const auto longZeroWord = [&](uint8_t header) {
        Bytes b = noise(44);
        std::memset(b.data(), 0, 4);
        b[9] = header;
        return b;
    };
    struct Case {
        std::string name;
        Bytes datagram;
        uint32_t capacity;
        int32_t result;
    };
    std::vector<Case> cases;
    for (uint32_t n = 0; n < 4; ++n)
        cases.push_back({std::to_string(n) + " bytes", noise(n), 64, kSocketBadCheck});
    // The header length sits in byte 9, so a datagram of 4 to 9 bytes ends before it and the
    // decoder must not look there.
    for (uint32_t n = 4; n < 10; ++n) {
        Bytes b = noise(n);
        std::memset(b.data(), 0, 4);
        cases.push_back({"first word 0, " + std::to_string(n) + " bytes", b, 64, kSocketBadCheck});
    }
    // 0, 3 and 11 are shorter than the 12-byte header, and 255 points past the 44 bytes of the
    // datagram.
    for (uint8_t header : {0, 3, 11, 255})
        cases.push_back(
            {"header length " + std::to_string(header), longZeroWord(header), 64, kSocketBadCheck});
    // These three are framed correctly, so the lack of room is what fails: 40 bytes into 39, in
    // both forms, and 1 byte into none.
    cases.push_back({"short form past the capacity", frameShort(counting(40)), 39, kSocketTooBig});
    cases.push_back({"long form past the capacity", frameLong(counting(40), 0), 39, kSocketTooBig});
    cases.push_back({"short form into no buffer", frameShort(counting(1)), 0, kSocketTooBig});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded r = decode(c.datagram, c.capacity);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.out.length, 0u);
        EXPECT_EQ(r.out.headerLength, 0u);
        EXPECT_EQ(r.out.compressed, 0u);
    }
}

}  // namespace
