// The .bad reader: every offset, count and float of the file is checked
// against the file before it is used, then the file is copied field by
// field into one block of our own records.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/ascii.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "world/bone.h"

namespace {

// memcpy because an offset from the file need not be aligned. The bytes are taken in the machine's
// own order, which matches the file on a little-endian one. The caller has checked that they lie
// inside the file.
uint32_t u32(const uint8_t* b, uint64_t at) {
    uint32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
}
uint16_t u16(const uint8_t* b, uint64_t at) {
    uint16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
}
float f32(const uint8_t* b, uint64_t at) {
    float v;
    std::memcpy(&v, b + at, 4);
    return v;
}

// length bytes from offset lie inside the file (64-bit, so no sum wraps).
bool fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }
// A converted offset that is not used to read: inside the file when set.
bool inside(uint32_t offset, uint64_t size) { return offset == 0 || offset < size; }

void logRefusal(const char* name, const char* why) {
    char text[320];
    // The name is cut at 200 characters so that the reason after it still fits into text.
    std::snprintf(text, sizeof text, "bonefile_LoadBonesFile: %.200s: %s", name != nullptr ? name : "", why);
    errlog_Write(text);
}

// a must be a power of two: 13 aligned to 8 is 20 with its low three bits cleared, 16.
uint64_t alignUp(uint64_t v, uint64_t a) { return (v + a - 1) & ~(a - 1); }

// The file's parts that size the block, once checked.
struct Layout {
    uint32_t fps, frames, flags, tracks, tracksAt, headersAt, samplesAt, samples, rootPeriod, rootAt, samplePeriod,
        extra;
    // Held in 64 bits: the intervals are summed over all tracks, and the root key count can pass
    // 32 bits when every frame has its own key.
    uint64_t rootKeys, intervals;
};

// nullptr when the layout is sound, else why not.
const char* checkLayout(const uint8_t* b, uint64_t size, Layout* l) {
    // Has to come first, as the reads below reach up to byte 80.
    if (size < kBoneHeaderSize) return "a header cut short";
    l->fps = u32(b, 8);
    l->frames = u32(b, 12);
    l->flags = u32(b, 16);
    l->tracks = u32(b, 20);
    l->tracksAt = u32(b, 24);
    l->headersAt = u32(b, 28);
    l->samplesAt = u32(b, 32);
    l->samples = u32(b, 36);
    l->rootPeriod = u32(b, 56);
    l->rootAt = u32(b, 64);
    l->samplePeriod = u32(b, 68);
    l->extra = u32(b, 76);
    if (l->tracks > static_cast<uint32_t>(kBonePoseTracks)) return "more than 64 tracks";
    if (l->frames == 0) return "no frames";
    // Both periods are divisors, the root period already below and the sample period in
    // bone_SampleAt.
    if (l->rootPeriod == 0) return "a root period of 0";
    if (l->samples > 0 && l->samplePeriod == 0) return "a sample period of 0";
    const uint64_t t = l->tracks;
    // In bytes, widened before the + 1 so that the largest frame count cannot wrap to 0. 30 frames
    // of 20 tracks take 31 * 20 * 12 = 7440.
    const uint64_t translations = (l->flags & kBoneHasTranslations) ? (uint64_t{l->frames} + 1) * t * 12 : 0;
    // The translations follow the track records directly, so both are checked as one run. The loop
    // below reads track records and key headers only because this test and the next have passed.
    if (!fits(l->tracksAt, t * kBoneTrackSize + translations, size)) return "track records past the end";
    if (!fits(l->headersAt, t * kBoneKeyHeaderSize, size)) return "key headers past the end";
    l->intervals = 0;
    for (uint64_t i = 0; i < t; ++i) {
        const uint64_t h = l->headersAt + i * kBoneKeyHeaderSize;
        const uint64_t n = u16(b, h);
        if (!fits(u32(b, h + 4), n * 2, size)) return "key intervals past the end";
        // One key more than intervals, at 16 bytes each: the last interval needs a key to end on.
        if (!fits(u32(b, h + 8), (n + 1) * 16, size)) return "keys past the end";
        l->intervals += n;
        const uint64_t r = l->tracksAt + i * kBoneTrackSize;
        // The first track's second offset is not checked, because bonefile_ReadBones stores 0 in
        // its place.
        if (!inside(u32(b, r + 40), size) || (i > 0 && !inside(u32(b, r + 44), size)))
            return "a track offset past the end";
    }
    if (!fits(l->samplesAt, uint64_t{l->samples} * kBoneSampleSize, size)) return "samples past the end";
    for (uint64_t i = 0; i < l->samples; ++i)
        if (!inside(u32(b, l->samplesAt + i * kBoneSampleSize + 4), size)) return "a sample offset past the end";
    // Rounded up, plus one: 100 frames at a period of 30 give 129 / 30 = 4, and so 5 keys.
    l->rootKeys = (uint64_t{l->frames} + l->rootPeriod - 1) / l->rootPeriod + 1;
    if (!fits(l->rootAt, l->rootKeys * kBoneRootKeySize, size)) return "too few root keys";
    if (!inside(l->extra, size)) return "an offset past the end";
    return nullptr;
}

bool finite(float f) { return std::isfinite(f); }

}  // namespace

// Everything is copied, so the result keeps no pointer into b and the caller may free it at once.
// The block returned is released with bonefile_Free.
BoneData* bonefile_ReadBones(const uint8_t* b, uint32_t size, const char* name) {
    if (b == nullptr || size > kBoneFileMaxSize) return nullptr;
    Layout l{};
    if (const char* why = checkLayout(b, size, &l)) {
        logRefusal(name, why);
        return nullptr;
    }
    const uint64_t t = l.tracks;
    // A count of entries here, not the bytes checkLayout worked with.
    const uint64_t translations = (l.flags & kBoneHasTranslations) ? (uint64_t{l.frames} + 1) * t : 0;
    // The block: the record, the tracks, then the four-byte arrays, then the intervals.
    const uint64_t tracksAt = alignUp(sizeof(BoneData), alignof(BoneTrack));
    // The parts run from the strictest alignment to the loosest, which is why only the start of
    // the tracks is rounded up; the two-byte intervals come last.
    const uint64_t translationsAt = tracksAt + t * sizeof(BoneTrack);
    const uint64_t keysAt = translationsAt + translations * sizeof(RenderVec);
    // Each track has one key more than it has intervals: three tracks of two intervals need 6 + 3
    // = 9.
    const uint64_t samplesAt = keysAt + (l.intervals + t) * sizeof(Quat);
    const uint64_t rootsAt = samplesAt + uint64_t{l.samples} * sizeof(BoneSample);
    const uint64_t intervalsAt = rootsAt + l.rootKeys * sizeof(BoneRootKey);
    const uint64_t total = intervalsAt + l.intervals * sizeof(uint16_t);
    if (total > 0x7FFFFFFF) {
        logRefusal(name, "too large to hold");
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(
        mem_GetMemId(static_cast<uint32_t>(total), 8, 0, "bonefile line: 81", kBoneMemId));
    if (block == nullptr) {
        logRefusal(name, "no memory");
        return nullptr;
    }
    // The zeros do work later: they end a name that uses all 32 bytes, and they leave translations
    // null when the file has none.
    std::memset(block, 0, static_cast<size_t>(total));
    auto* d = reinterpret_cast<BoneData*>(block);
    d->fps = l.fps;
    d->frames = l.frames;
    d->flags = l.flags;
    d->trackCount = static_cast<int32_t>(t);
    d->tracks = reinterpret_cast<BoneTrack*>(block + tracksAt);
    d->sampleCount = static_cast<int32_t>(l.samples);
    d->samplePeriod = l.samplePeriod;
    d->rootPeriod = l.rootPeriod;
    d->rootKeyCount = static_cast<int32_t>(l.rootKeys);
    d->extraOffset = l.extra;
    // The first fault found ends the loops that follow, and the block is freed in one place at the
    // end.
    const char* why = nullptr;

    auto* keys = reinterpret_cast<Quat*>(block + keysAt);
    auto* intervals = reinterpret_cast<uint16_t*>(block + intervalsAt);
    for (uint64_t i = 0; i < t && why == nullptr; ++i) {
        BoneTrack* tr = &d->tracks[i];
        const uint64_t r = l.tracksAt + i * kBoneTrackSize;
        for (int c = 0; c < kBoneTrackNameSize; ++c)
            tr->name[c] = ascii_Upper(static_cast<char>(b[r + static_cast<uint64_t>(c)]));
        tr->boneWord = u32(b, r + 32);
        tr->optional[0] = u32(b, r + 40);
        tr->optional[1] = i == 0 ? 0 : u32(b, r + 44);
        for (int k = 0; k < 9; ++k) {
            // Row by row: value 5 goes to row 1, column 2.
            tr->rest.m[k / 3][k % 3] = f32(b, r + 64 + 4 * static_cast<uint64_t>(k));
            if (!finite(tr->rest.m[k / 3][k % 3])) why = "a rest rotation not finite";
        }
        const uint64_t h = l.headersAt + i * kBoneKeyHeaderSize;
        const uint64_t n = u16(b, h);
        const uint64_t at = u32(b, h + 4), keyAt = u32(b, h + 8);
        tr->intervalCount = static_cast<int32_t>(n);
        // intervals and keys are running cursors through arrays shared by all tracks. Each track
        // notes where they stand, then the copies move them on by n and n + 1, exactly the sums
        // the block was sized by.
        tr->intervals = intervals;
        tr->keys = keys;
        for (uint64_t k = 0; k < n; ++k) *intervals++ = u16(b, at + 2 * k);
        for (uint64_t k = 0; k <= n; ++k, ++keys) {
            *keys = {f32(b, keyAt + 16 * k), f32(b, keyAt + 16 * k + 4), f32(b, keyAt + 16 * k + 8),
                     f32(b, keyAt + 16 * k + 12)};
            if (!finite(keys->x) || !finite(keys->y) || !finite(keys->z) || !finite(keys->w)) why = "a key not finite";
        }
    }
    if (translations > 0) {
        auto* v = reinterpret_cast<RenderVec*>(block + translationsAt);
        const uint64_t at = l.tracksAt + t * kBoneTrackSize;
        for (uint64_t i = 0; i < translations && why == nullptr; ++i) {
            v[i] = {f32(b, at + 12 * i), f32(b, at + 12 * i + 4), f32(b, at + 12 * i + 8)};
            // A NaN or infinity let through would spread by the mixing and the matrix products
            // into whatever uses the pose.
            if (!finite(v[i].x) || !finite(v[i].y) || !finite(v[i].z)) why = "a translation not finite";
        }
        d->translations = v;
    }
    auto* samples = reinterpret_cast<BoneSample*>(block + samplesAt);
    // No refusal is possible here: the fields are integers, and checkLayout has already tested the
    // offsets.
    for (uint64_t i = 0; i < l.samples; ++i)
        samples[i] = {u32(b, l.samplesAt + i * kBoneSampleSize), u32(b, l.samplesAt + i * kBoneSampleSize + 4)};
    d->samples = l.samples > 0 ? samples : nullptr;
    auto* roots = reinterpret_cast<BoneRootKey*>(block + rootsAt);
    for (uint64_t i = 0; i < l.rootKeys && why == nullptr; ++i) {
        const uint64_t at = l.rootAt + i * kBoneRootKeySize;
        roots[i] = {f32(b, at), u32(b, at + 4), f32(b, at + 8), f32(b, at + 12), f32(b, at + 16)};
        // The event bits are left out of the test, being an integer where any pattern is valid.
        if (!finite(roots[i].channel0) || !finite(roots[i].channel2) || !finite(roots[i].channel3) ||
            !finite(roots[i].channel4))
            why = "a root key not finite";
    }
    d->rootKeys = roots;
    if (why != nullptr) {
        logRefusal(name, why);
        // The record and its arrays are one block, so this single call drops the half-filled
        // result whole.
        mem_FreeMem(block);
        return nullptr;
    }
    return d;
}

BoneData* bonefile_LoadBonesFile(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // A negative size is the only case reported as not found; a file over the limit is turned away
    // below without a message.
    const int32_t size = file_FileSizeEx(name);
    if (size < 0) {
        char text[320];
        std::snprintf(text, sizeof text, "bonefile_LoadBonesFile: Couldn't find %.200s", name);
        errlog_Write(text);
        return nullptr;
    }
    if (static_cast<uint32_t>(size) > kBoneFileMaxSize) return nullptr;
    // The extra byte means that even an empty file asks for a block of at least one byte;
    // bonefile_ReadBones then refuses it for its short header.
    auto* bytes = static_cast<uint8_t*>(mem_GetMemId(static_cast<uint32_t>(size) + 1, 4, 0, "bonefile read", kBoneMemId));
    if (bytes == nullptr) {
        logRefusal(name, "no memory");
        return nullptr;
    }
    // A file that changed since its size was asked is read no further than that.
    const int32_t read = file_RawLoaderEx(name, bytes, size);
    BoneData* data = nullptr;
    // Only a complete read is parsed, since the checks rely on size being the number of bytes
    // really there.
    if (read != size)
        logRefusal(name, "changed while it was read");
    else
        data = bonefile_ReadBones(bytes, static_cast<uint32_t>(size), name);
    // Reached on success and refusal alike, as the data holds copies only.
    mem_FreeMem(bytes);
    return data;
}

// One call releases the tracks, keys and samples as well. Animation objects that still point at
// the data must have let go of it before.
void bonefile_Free(BoneData* data) {
    if (data != nullptr) mem_FreeMem(data);
}
