/*
 * Compression makes one greedy pass: a table of recent positions offers one earlier candidate for
 * the four bytes at hand, and bytes without a match wait as pending literals until a match or the
 * input's end flushes them. Expansion checks each token against the input and output left before
 * it copies. Both keep their state within the call.
 */
#include "platform/compress/plat_compress.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLiteralMax = 128;
constexpr uint32_t kMatchMin = 3;  // what a match token's length counts from
constexpr uint32_t kMatchMax = 127 + kMatchMin;
constexpr uint32_t kDistanceMax = 0xFFFF;
constexpr uint8_t kMatchToken = 0x80;
// Matches shorter than this cost as much as their literals.
constexpr uint32_t kFindMin = 4;
constexpr int kHashBits = 12;
// Far below what a 32-bit count of bits holds.
constexpr uint32_t kCapacityMax = 0x10000000u;

// Reads four bytes, so callers must stay that far from the end. The top 12 bits of the product
// index the table's 4096 entries.
uint32_t hash4(const uint8_t* p) {
    const uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    return (v * 2654435761u) >> (32 - kHashBits);
}

struct Writer {
    uint8_t* out;
    uint32_t capacity;
    uint32_t at;

    // Splits long runs: 300 bytes go out as 128, 128 and 44, each behind its own token, 303 bytes
    // in all.
    bool literals(const uint8_t* from, uint32_t count) {
        while (count > 0) {
            const uint32_t run = std::min(count, kLiteralMax);
            if (capacity - at < run + 1) return false;
            out[at++] = static_cast<uint8_t>(run - 1);
            std::memcpy(out + at, from, run);
            at += run;
            from += run;
            count -= run;
        }
        return true;
    }

    // The length must lie in kMatchMin..kMatchMax and the distance within 16 bits; the caller sees
    // to both.
    bool match(uint32_t length, uint32_t distance) {
        if (capacity - at < 3) return false;
        out[at++] = static_cast<uint8_t>(kMatchToken | (length - kMatchMin));
        out[at++] = static_cast<uint8_t>(distance);
        out[at++] = static_cast<uint8_t>(distance >> 8);
        return true;
    }
};

}  // namespace

int32_t plat_CompressInit() { return 0; }

uint32_t plat_CompressBuffer(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity) {
    if ((input == nullptr && length > 0) || (output == nullptr && capacity > 0)) return kPlatCompressFailed;
    capacity = std::min(capacity, kCapacityMax);
    // The last place each hash of four bytes was seen, plus one (0: never).
    uint32_t last[1u << kHashBits] = {};
    Writer w{output, capacity, 0};
    uint32_t pending = 0;  // the first byte not yet written
    uint32_t i = 0;
    // The length is tested first because the subtraction would wrap for inputs under four bytes.
    while (length >= kFindMin && i <= length - kFindMin) {
        const uint32_t h = hash4(input + i);
        const uint32_t seen = last[h];
        last[h] = i + 1;
        const uint32_t from = seen - 1;
        // For seen 0, from has wrapped, so that test comes first. Different bytes can share a
        // hash, hence the comparison.
        if (seen == 0 || i - from > kDistanceMax || std::memcmp(input + from, input + i, kFindMin) != 0) {
            ++i;
            continue;
        }
        // The match may run past i into itself: eight equal bytes become one literal and a match
        // of length 7 at distance 1, 5 bytes or 40 bits.
        const uint32_t most = std::min(kMatchMax, length - i);
        uint32_t n = kFindMin;
        while (n < most && input[from + n] == input[i + n]) ++n;
        if (!w.literals(input + pending, i - pending) || !w.match(n, i - from)) return kPlatCompressFailed;
        // Positions inside the match are recorded too, so later matches can start there.
        for (uint32_t j = i + 1; j < i + n && j <= length - kFindMin; ++j) last[hash4(input + j)] = j + 1;
        i += n;
        pending = i;
    }
    if (!w.literals(input + pending, length - pending)) return kPlatCompressFailed;
    return w.at * 8;
}

int32_t plat_ExpandBuffer(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity) {
    if ((input == nullptr && length > 0) || (output == nullptr && capacity > 0)) return kPlatExpandFailed;
    capacity = std::min(capacity, kCapacityMax);
    uint32_t in = 0;
    uint32_t out = 0;
    while (in < length) {
        const uint8_t token = input[in++];
        if (token < kMatchToken) {
            const uint32_t run = token + 1u;
            // Comparing with what is left, not adding to the offsets, avoids wrapping.
            if (run > length - in || run > capacity - out) return kPlatExpandFailed;
            std::memcpy(output + out, input + in, run);
            in += run;
            out += run;
            continue;
        }
        if (length - in < 2) return kPlatExpandFailed;
        const uint32_t distance = input[in] | input[in + 1] << 8;
        in += 2;
        const uint32_t n = (token & 0x7Fu) + kMatchMin;
        // A distance beyond out would read before the output's start. On failure, bytes already
        // expanded stay in output.
        if (distance == 0 || distance > out || n > capacity - out) return kPlatExpandFailed;
        // Byte by byte: a distance shorter than the length repeats the run.
        for (uint32_t k = 0; k < n; ++k, ++out) output[out] = output[out - distance];
    }
    // The capacity limit keeps this count positive as a signed value.
    return static_cast<int32_t>(out);
}

const PlatCompressor plat_Compressor = {plat_CompressInit, plat_CompressBuffer, plat_ExpandBuffer};
