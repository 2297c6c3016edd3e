// The sound loader: images, WAVE files and their chunk walk, the three
// conversions, the ADPCM decoder against our encoder, files the loader must
// refuse or mend, and whole files from the disk and from a pack.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mksound/sound_write.h"
#include "pffpack/pff_write.h"
#include "runtime/core_hooks.h"
#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "sound/sound_load.h"
#include "testkit/boxes.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// RIFF numbers are little-endian, so the lowest byte goes first whatever the host's order: 0x11
// becomes 11 00 00 00.
void put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Takes a 32-bit value for the callers' ease and writes its low 16 bits; higher ones are dropped.
void put16(Bytes* b, uint32_t v) {
    b->push_back(static_cast<uint8_t>(v));
    b->push_back(static_cast<uint8_t>(v >> 8));
}

// A chunk as written, with no pad byte.
Bytes chunk(const char* id, const Bytes& data, uint32_t sizeField) {
    // The size field is separate from the data so that a chunk can lie about its length, such as
    // two bytes that claim 2000.
    Bytes c(id, id + 4);
    put32(&c, sizeField);
    c.insert(c.end(), data.begin(), data.end());
    return c;
}
Bytes chunk(const char* id, const Bytes& data) { return chunk(id, data, static_cast<uint32_t>(data.size())); }

// Builds the 16 bytes of a plain fmt chunk. Four bits select format tag 0x11, IMA ADPCM, with
// blocks of 512 bytes; other widths are PCM. 16-bit mono at 22050 Hz gives 44100 bytes a second
// and 2 bytes a frame. Widths such as 12 are written as asked, for the refusal cases.
Bytes fmtFields(uint32_t channels, uint32_t rate, uint32_t bits) {
    Bytes f;
    put16(&f, bits == 4 ? 0x11 : 1);
    put16(&f, channels);
    put32(&f, rate);
    put32(&f, rate * channels * (bits < 8 ? 1 : bits / 8));
    put16(&f, bits == 4 ? 512 : channels * bits / 8);
    put16(&f, bits);
    return f;
}

// Joins the chunks as they are, adding no pad bytes. An empty list leaves the 12-byte head alone.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes b{'R', 'I', 'F', 'F'};
    put32(&b, 0);
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    // The size is known once everything is in place, and it leaves out the 8 bytes of the RIFF id
    // and the field itself: a lone head says 4.
    le32_Write(b.data() + 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

Bytes fileOf(const SoundSource& source, SoundFileFormat format, std::vector<SoundExtraChunk> extras = {}) {
    SoundWriteOptions o;
    o.format = format;
    o.extras = std::move(extras);
    Bytes out;
    // The writer reports failure as text, so an empty string is success. EXPECT is used because
    // ASSERT can't return from a function with a result.
    EXPECT_EQ(soundwrite_Write(source, o, &out), "");
    return out;
}

// An AUD1 image that ends with its samples.
Bytes unguarded(const SoundSource& source, SoundFileFormat format, uint8_t gainShift) {
    SoundWriteOptions o;
    o.format = format;
    // Without the guard the image has no bytes past its last sample, which forces the loader to
    // look for room.
    o.guard = false;
    o.gainShift = gainShift;
    Bytes out;
    EXPECT_EQ(soundwrite_Write(source, o, &out), "");
    return out;
}

SoundSource signal(const char* name, uint32_t frames, uint32_t channels = 1, uint32_t rate = 22050) {
    SoundSource s;
    EXPECT_EQ(soundwrite_MakeSignal(name, frames, channels, rate, 700, 16000, &s), "");
    return s;
}

// Samples are interleaved by frame, so a step of the channel count picks the first one: indices 0,
// 2, 4 for stereo.
std::vector<int16_t> firstChannel(const SoundSource& s) {
    std::vector<int16_t> mono;
    for (size_t i = 0; i < s.samples.size(); i += s.channels) mono.push_back(s.samples[i]);
    return mono;
}

// The samples and what the guard should hold behind them.
std::vector<int16_t> guarded(std::vector<int16_t> mono) {
    // The length is taken before anything is appended, so the guard repeats the original samples
    // and wraps when there are fewer than four: {1, 2} becomes {1, 2, 1, 2, 1, 2}. No samples at
    // all give four zeros.
    const size_t n = mono.size();
    for (size_t g = 0; g < 4; ++g) mono.push_back(n ? mono[g % n] : int16_t{0});
    return mono;
}

// Reads the heap's header just in front of the block, so p must be the start of a block as the
// allocator returned it, not a pointer into it.
uint32_t blockBytes(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize)->size;
}
const char* blockName(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize)->name;
}

// A sample's samples with its guard, read back as 16-bit values (8-bit
// ones as they are); fails the test when its block cannot hold them.
std::vector<int16_t> samplesOf(const Aud1Sample* s) {
    std::vector<int16_t> out;
    // The header takes 16 bytes and the guard four samples: 20 samples of 16 bits need 16 + 24 * 2
    // = 64. The sum is done in 64 bits so that a wild length can't wrap round and look small.
    const uint64_t bytes = s->is16Bit ? 2 : 1;
    EXPECT_LE(16 + (uint64_t{s->length} + 4) * bytes, blockBytes(s)) << "the guard lies past the block";
    // EXPECT only records the failure, so this return is what keeps the loop from reading past the
    // block.
    if (16 + (uint64_t{s->length} + 4) * bytes > blockBytes(s)) return out;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s) + 16;
    for (uint64_t i = 0; i < s->length + 4; ++i)
        out.push_back(s->is16Bit ? static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8)
                                 : static_cast<int16_t>(static_cast<int8_t>(p[i])));
    return out;
}

// Keeps the upper byte with its sign, which is what a 16-bit signal becomes as signed 8-bit
// samples.
std::vector<int16_t> shifted8(const std::vector<int16_t>& v) {
    std::vector<int16_t> out;
    for (int16_t s : v) out.push_back(static_cast<int16_t>(s >> 8));
    return out;
}

struct HeapCount {
    uint32_t count, total;
};
// Tests compare the block count before and after a load to find blocks left behind; the gaps are
// not needed.
HeapCount heapCount() {
    uint32_t count, total, gaps;
    mem_GetStats(&count, &total, &gaps);
    return {count, total};
}

class SoundLoad : public ::testing::Test {
protected:
    // The heaps are a member, so they exist before this runs and outlive TearDown; samples a test
    // leaves allocated go with them.
    void SetUp() override { ASSERT_TRUE(heaps.ok); }
    void TearDown() override {
        file_ResetHandles();
        core_ResetHooks();
    }

    // The bytes in a heap block of their own, as the loader is handed them.
    void* inBlock(const Bytes& bytes, uint32_t extra = 0) {
        // The extra bytes enlarge the block past the file's own, which gives the loader room for a
        // guard.
        void* p = mem_GetMemEx(static_cast<uint32_t>(bytes.size() + extra), 16, 0, "test image");
        EXPECT_NE(p, nullptr);
        // The 0xEE filler shows afterwards whether the loader wrote behind the file's bytes.
        std::memset(p, 0xEE, bytes.size() + extra);
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }

    // What a conversion returned, the message it set, and whether the sample is the image's own
    // block. When inPlace is false, the sample is a separate block.
    struct Loaded {
        Aud1Sample* sample;
        const char* fatal;
        bool inPlace;
    };
    Loaded convert(const Bytes& bytes, uint32_t extra = 0) {
        void* image = inBlock(bytes, extra);
        // Starts as a text the loader doesn't use, so a null afterwards proves that the loader
        // cleared it.
        const char* fatal = "unset";
        Aud1Sample* s = audio_ConvertSoundImage(image, bytes.size() + extra, "a sound", &fatal);
        // The image may have been released by now, so its address is compared and its bytes are
        // left alone.
        return {s, fatal, s == image};
    }

    GlobalHeaps heaps{0x400000, 0x10000, 0x40000};
};

// The rate factor is proportional to the sample rate, with 22050 Hz as 0x10000000, so 11025 halves
// it and 44100 doubles it. The last case has 3000 bytes of data, which shows that the 2048-byte
// limit on other chunks doesn't bind the data chunk.
TEST_F(SoundLoad, WavesBecomeTheirFirstChannelWithItsGuard) {
    struct Case {
        const char* what;
        SoundSource source;
        SoundFileFormat format;
        uint32_t length, rateFactor;
        bool is16;
    } cases[] = {
        {"16-bit stereo, 1000 frames", signal("sine", 1000, 2), SoundFileFormat::WavePcm16, 1000, 0x10000000,
         true},
        {"16-bit mono at 11025 Hz", signal("ramp", 7, 1, 11025), SoundFileFormat::WavePcm16, 7, 0x08000000,
         true},
        {"8-bit stereo at 44100 Hz", signal("sine", 501, 2, 44100), SoundFileFormat::WavePcm8, 501,
         0x20000000, false},
        {"8-bit mono of 3 frames", signal("cosine", 3), SoundFileFormat::WavePcm8, 3, 0x10000000, false},
        {"16-bit data above 2048 bytes", signal("noise", 1500), SoundFileFormat::WavePcm16, 1500, 0x10000000,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded l = convert(fileOf(c.source, c.format));
        ASSERT_NE(l.sample, nullptr);
        EXPECT_EQ(l.fatal, nullptr);
        // A WAVE has the room to be rewritten where it lies: its heads take at least 12 + 24 + 8 =
        // 44 bytes, while the AUD1 header and a 16-bit guard need 16 + 8 = 24.
        EXPECT_TRUE(l.inPlace);
        EXPECT_EQ(std::memcmp(l.sample->magic, "AUD1", 4), 0);
        EXPECT_EQ(l.sample->length, c.length);
        EXPECT_EQ(l.sample->rateFactor, c.rateFactor);
        EXPECT_EQ(l.sample->is16Bit, c.is16 ? 1 : 0);
        EXPECT_EQ(l.sample->gainShift, 0);
        EXPECT_EQ(l.sample->reserved13, 0);
        const std::vector<int16_t> mono = firstChannel(c.source);
        // 8-bit files are expected to match the upper byte of the source, made signed.
        EXPECT_EQ(samplesOf(l.sample), guarded(c.is16 ? mono : shifted8(mono)));
        mem_FreeMem(l.sample);
    }
}

TEST_F(SoundLoad, An8BitSampleOf128IsSilence) {
    const Loaded l = convert(fileOf(signal("silence", 10), SoundFileFormat::WavePcm8));
    ASSERT_NE(l.sample, nullptr);
    // WAVE stores 8-bit samples unsigned around 128, and 128 - 128 is 0. The 14 are ten samples
    // and four of guard.
    EXPECT_EQ(samplesOf(l.sample), std::vector<int16_t>(14, 0));
}

TEST_F(SoundLoad, OddExtraAndNestedChunksAreWalkedPast) {
    const SoundSource s = signal("sine", 40);
    // One expectation serves all the cases, since extra chunks must not change a sample.
    const std::vector<int16_t> want = guarded(s.samples);
    const std::vector<SoundExtraChunk> cases[] = {
        {SoundExtraChunk::OddPadded},
        {SoundExtraChunk::OddUnpadded},
        {SoundExtraChunk::List, SoundExtraChunk::NestedRiff},
        {SoundExtraChunk::OddUnpadded, SoundExtraChunk::OddPadded, SoundExtraChunk::List},
    };
    for (const auto& extras : cases) {
        SCOPED_TRACE(testing::Message()
                     << "extras " << extras.size() << ", first " << static_cast<int>(extras[0]));
        const Loaded l = convert(fileOf(s, SoundFileFormat::WavePcm16, extras));
        ASSERT_NE(l.sample, nullptr) << (l.fatal ? l.fatal : "");
        EXPECT_EQ(samplesOf(l.sample), want);
    }
    // Empty chunks are stepped over, a data chunk of size 0 too.
    const Loaded l = convert(riff({chunk("fmt ", fmtFields(1, 22050, 16)), chunk("junk", {}),
                                   chunk("data", {}), chunk("data", {1, 0, 2, 0})}));
    ASSERT_NE(l.sample, nullptr);
    // Had the empty data chunk been taken, there would be no samples; the second one gives 1 and
    // 2, then the guard.
    EXPECT_EQ(samplesOf(l.sample), (std::vector<int16_t>{1, 2, 1, 2, 1, 2}));
}

TEST_F(SoundLoad, AdpcmDecodesAsOurEncoderPredicts) {
    // A sine into noise, across three blocks and into a fourth.
    SoundSource s = signal("sine", 1800);
    const SoundSource n = signal("noise", 1800);
    // 3600 samples in all. A 512-byte block has a 4-byte header holding one sample and 508 bytes
    // of two each, 1017 together, so this is three full blocks and 549 more.
    s.samples.insert(s.samples.end(), n.samples.begin(), n.samples.end());
    std::vector<int16_t> decoded;
    // ADPCM loses detail, so the source is no measure. The encoder hands back the values it
    // reconstructs while encoding, and the decoder must match them exactly.
    soundwrite_EncodeAdpcm(s.samples, &decoded);
    const Loaded l = convert(fileOf(s, SoundFileFormat::WaveAdpcm));
    ASSERT_NE(l.sample, nullptr);
    // Four bits grow to sixteen, so the result gets a block of its own, sized to the byte for
    // header, samples and guard.
    EXPECT_FALSE(l.inPlace);
    EXPECT_EQ(l.sample->length, 3600u);
    EXPECT_EQ(l.sample->is16Bit, 1);
    EXPECT_EQ(l.sample->rateFactor, 0x10000000u);
    EXPECT_STREQ(blockName(l.sample), "a sound");
    EXPECT_EQ(blockBytes(l.sample), 16u + 2 * 3600 + 8);
    EXPECT_EQ(samplesOf(l.sample), guarded(decoded));
}

// The length is the smaller of the fact count and what the bytes can give. Cutting 502 bytes
// leaves 10 of the second block: a 4-byte header with one sample and 6 bytes with two each, so
// 1017 + 1 + 12 = 1030. Cutting 510 leaves 2 bytes, too few for a header, and the block gives
// nothing.
TEST_F(SoundLoad, AdpcmStopsAtItsCountAndAtWhatTheDataHolds) {
    SoundSource s = signal("sine", 2 * 1017);
    std::vector<int16_t> decoded;
    soundwrite_EncodeAdpcm(s.samples, &decoded);
    struct Case {
        const char* what;
        uint32_t fact;
        size_t cutBytes;  // taken off the file's end
        uint32_t length;
    } cases[] = {
        {"a count of one block", 1017, 0, 1017},
        {"a count inside the first block", 10, 0, 10},
        {"a count past the data", 5000, 0, 2034},
        {"the second block cut to 10 bytes", 5000, 502, 1017 + 1 + 2 * 6},
        {"the second block cut inside its header", 5000, 510, 1017},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundWriteOptions o;
        o.format = SoundFileFormat::WaveAdpcm;
        o.factGiven = true;
        o.factCount = c.fact;
        Bytes file;
        ASSERT_EQ(soundwrite_Write(s, o, &file), "");
        // The file is cut after writing, so the data chunk still claims its full size and the
        // loader has to go by the bytes present.
        file.resize(file.size() - c.cutBytes);
        const Loaded l = convert(file);
        ASSERT_NE(l.sample, nullptr);
        EXPECT_EQ(l.sample->length, c.length);
        // The guard repeats the start of the shortened sample, so it is built after cutting the
        // expected values to length.
        EXPECT_EQ(samplesOf(l.sample),
                  guarded(std::vector<int16_t>(decoded.begin(), decoded.begin() + c.length)));
    }
}

// Steps 7, 16 and 34 each give an eighth, a quarter, a half and a whole, rounded down one by one:
// 0 + 1 + 3 + 7 = 11, then 2 + 4 + 8 + 16 = 30 makes 41, then 4 + 8 + 17 + 34 = 63 makes 104. Each
// 7 raises the index by 8. The fact count of 4 covers the header's sample and three nibbles, so
// the fourth is not used.
TEST_F(SoundLoad, SevensFromStepIndexZeroClimbTheStepTable) {
    Bytes fact;
    put32(&fact, 4);
    const Loaded l = convert(riff({chunk("fmt ", fmtFields(1, 22050, 4)), chunk("fact", fact),
                                   chunk("data", {0, 0, 0, 0, 0x77, 0x77})}));
    ASSERT_NE(l.sample, nullptr);
    EXPECT_EQ(samplesOf(l.sample), (std::vector<int16_t>{0, 11, 41, 104, 0, 11, 41, 104}));
    // A step index past the table's end counts as its last entry.
    const Loaded high = convert(riff({chunk("fmt ", fmtFields(1, 22050, 4)), chunk("fact", fact),
                                      chunk("data", {0, 0, 200, 0, 0x11, 0x11})}));
    ASSERT_NE(high.sample, nullptr);
    // Index 200 is held at 88, whose step is 32767. A nibble of 1 adds an eighth and a quarter,
    // 4095 + 8191 = 12286.
    EXPECT_EQ(samplesOf(high.sample)[1], 32767 / 8 + 32767 / 4);
}

TEST_F(SoundLoad, ImagesKeepOrGainTheirGuard) {
    const SoundSource s = signal("sine", 20);
    const std::vector<int16_t> mono = s.samples;
    {
        SCOPED_TRACE("AUD1 with its guard: untouched");
        const Bytes file = fileOf(s, SoundFileFormat::Aud1Pcm16);
        const Loaded l = convert(file);
        ASSERT_TRUE(l.inPlace);
        EXPECT_EQ(std::memcmp(l.sample, file.data(), file.size()), 0);
        mem_FreeMem(l.sample);
    }
    {
        SCOPED_TRACE("AUD1 with room past its samples: untouched, even without a guard");
        const Bytes file = unguarded(s, SoundFileFormat::Aud1Pcm8, 2);
        // 20 samples of 8 bits end at byte 36, and the four extra bytes are just enough for a
        // guard. Room is all that is asked of an AUD1 image: its contents are not checked or
        // filled in, so byte 36 keeps the filler.
        const Loaded l = convert(file, 4);
        ASSERT_TRUE(l.inPlace);
        EXPECT_EQ(std::memcmp(l.sample, file.data(), file.size()), 0);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(l.sample)[16 + 20], 0xEE);
        mem_FreeMem(l.sample);
    }
    // Counted once the images above are freed. Each block below must release its image inside the
    // loader and its copy here for the count to come back to this.
    const HeapCount before = heapCount();
    {
        SCOPED_TRACE("AUD1 without room for its guard: copied, the image released");
        const Loaded l = convert(unguarded(s, SoundFileFormat::Aud1Pcm16, 3));
        ASSERT_NE(l.sample, nullptr);
        EXPECT_FALSE(l.inPlace);
        // The copy carries the header's other fields over, not just the samples.
        EXPECT_EQ(l.sample->gainShift, 3);
        EXPECT_STREQ(blockName(l.sample), "a sound");
        EXPECT_EQ(samplesOf(l.sample), guarded(mono));
        mem_FreeMem(l.sample);
    }
    {
        SCOPED_TRACE("SAMP without room: made signed in a copy with its guard");
        // SAMP holds unsigned 8-bit samples, so it is converted even when it needn't move.
        const Loaded l = convert(fileOf(s, SoundFileFormat::Samp));
        ASSERT_NE(l.sample, nullptr);
        EXPECT_FALSE(l.inPlace);
        EXPECT_EQ(std::memcmp(l.sample->magic, "AUD1", 4), 0);
        EXPECT_EQ(l.sample->is16Bit, 0);
        EXPECT_EQ(samplesOf(l.sample), guarded(shifted8(mono)));
        mem_FreeMem(l.sample);
    }
    EXPECT_EQ(heapCount().count, before.count);
    {
        SCOPED_TRACE("SAMP with room: in place, its guard written");
        const Loaded l = convert(fileOf(s, SoundFileFormat::Samp), 4);
        ASSERT_TRUE(l.inPlace);
        // Unlike an AUD1 image with room, the filler behind the samples is overwritten, since
        // converting writes the guard itself.
        EXPECT_EQ(samplesOf(l.sample), guarded(shifted8(mono)));
    }
}

TEST_F(SoundLoad, DataIsCutToTheBytesTheImageHolds) {
    const SoundSource s = signal("sine", 100);
    // The data chunk claims more than the file has, and the sample must stop at the 100 frames
    // present instead of being refused.
    const Loaded l = convert(fileOf(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::Oversized}));
    ASSERT_NE(l.sample, nullptr);
    EXPECT_EQ(l.sample->length, 100u);
    EXPECT_EQ(samplesOf(l.sample), guarded(s.samples));
    // The last frame cut in half is not a frame.
    Bytes cut = fileOf(s, SoundFileFormat::WavePcm16);
    // 199 bytes remain of 200, which is 99 whole 16-bit frames and one odd byte.
    cut.pop_back();
    const Loaded c = convert(cut);
    ASSERT_NE(c.sample, nullptr);
    EXPECT_EQ(c.sample->length, 99u);
}

TEST_F(SoundLoad, FilesItCannotReadAreRefusedUntouched) {
    const SoundSource s = signal("sine", 30);
    Bytes fact;
    put32(&fact, 30);
    Bytes aud1Long = fileOf(s, SoundFileFormat::Aud1Pcm16);
    // The image is 16 + 60 + 8 = 84 bytes, and 35 samples would need 86. A length of 34 would just
    // fit without a guard.
    le32_Write(aud1Long.data() + 4, 31 + 4);  // its samples and guard past the image
    Bytes sampLong = fileOf(s, SoundFileFormat::Samp);
    le32_Write(sampLong.data() + 4, 31);
    Bytes aud1Huge = fileOf(s, SoundFileFormat::Aud1Pcm16);
    // Twice this length plus the header is 0x20000000E. Kept to 32 bits that is 14, which would
    // seem to fit the image, so the check must use a wider sum.
    le32_Write(aud1Huge.data() + 4, 0xFFFFFFFF);
    std::vector<Bytes> thirteen;
    // One fmt and eleven junk chunks, each with the same 16 bytes as filler, put the data
    // thirteenth.
    for (int i = 0; i < 12; ++i) thirteen.push_back(chunk(i == 0 ? "fmt " : "junk", fmtFields(1, 22050, 16)));
    thirteen.push_back(chunk("data", {1, 0}));
    Bytes fmtLarge = fmtFields(1, 22050, 16);
    // One byte above the limit of 2048.
    fmtLarge.resize(2049);

    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"an unknown magic", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"three bytes", {'A', 'U', 'D'}},
        {"an AUD1 header cut short", {'A', 'U', 'D', '1', 0, 0, 0, 0, 0, 0, 0}},
        {"an AUD1 length past the image", aud1Long},
        {"an AUD1 length past 32 bits of bytes", aud1Huge},
        {"a SAMP length past the image", sampLong},
        {"RIFF without WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
        {"a WAVE head alone", riff({})},
        {"no data chunk", riff({chunk("fmt ", fmtFields(1, 22050, 16))})},
        {"data before fmt", fileOf(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::Misplaced})},
        {"two fmt chunks", riff({chunk("fmt ", fmtFields(1, 22050, 16)),
                                 chunk("fmt ", fmtFields(1, 22050, 16)), chunk("data", {1, 0})})},
        {"a chunk above 2048 bytes", fileOf(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::Large})},
        {"a fmt chunk above 2048 bytes", riff({chunk("fmt ", fmtLarge), chunk("data", {1, 0})})},
        {"twelve chunks before data", riff(thirteen)},
        {"a chunk head past the image",
         riff({chunk("fmt ", fmtFields(1, 22050, 16)), Bytes{'d', 'a', 't', 'a', 1}})},
        {"a chunk stepping past the image",
         riff({chunk("fmt ", fmtFields(1, 22050, 16)), chunk("junk", {1, 2}, 2000)})},
        {"fmt fields past the image", riff({chunk("fmt ", {}), chunk("data", {1})})},
        {"12 bits a sample", riff({chunk("fmt ", fmtFields(1, 22050, 12)), chunk("data", {1, 0})})},
        {"stereo ADPCM",
         riff({chunk("fmt ", fmtFields(2, 22050, 4)), chunk("fact", fact), chunk("data", {1, 0, 0, 0})})},
        {"ADPCM without fact", riff({chunk("fmt ", fmtFields(1, 22050, 4)), chunk("data", {1, 0, 0, 0})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* image = inBlock(c.file);
        const char* fatal = nullptr;
        // A refusal has to come before any change to the image: the memory stays as it was and the
        // block stays allocated. Freeing it with result 0 below shows the loader has not released
        // it.
        EXPECT_EQ(audio_ConvertSoundImage(image, c.file.size(), "a sound", &fatal), nullptr);
        EXPECT_STREQ(fatal, "AUDIOMGR: Unknown Sound File .LWF");
        EXPECT_EQ(std::memcmp(image, c.file.data(), c.file.size()), 0);
        EXPECT_EQ(mem_FreeMem(image), 0);  // still the caller's
    }
}

TEST(SoundLoadMemory, OutOfMemoryForAdpcmReleasesTheImageAndReportsNothing) {
    // The fixture's heaps are too roomy for this, so the test brings its own. The file is about 60
    // * 512 = 30720 bytes and fits in 65536; the decoded samples need 60 * 1017 * 2 = 122040 and
    // can't.
    GlobalHeaps small(0x10000, 0x10000, 0x10000);
    ASSERT_TRUE(small.ok);
    const Bytes file = fileOf(signal("sine", 60 * 1017), SoundFileFormat::WaveAdpcm);
    ASSERT_LT(file.size(), 0x10000u / 2);
    const HeapCount before = heapCount();
    void* image = mem_GetMemEx(static_cast<uint32_t>(file.size()), 16, 0, "test image");
    ASSERT_NE(image, nullptr);
    std::memcpy(image, file.data(), file.size());
    const char* fatal = "unset";
    EXPECT_EQ(audio_ConvertSoundImage(image, file.size(), "a sound", &fatal), nullptr);
    // A null message tells this failure from an unreadable file, which sets one. Ownership differs
    // too: here the image is gone, after a refusal it is still the caller's.
    EXPECT_EQ(fatal, nullptr);
    EXPECT_EQ(heapCount().count, before.count);
}

TEST_F(SoundLoad, TheEntryTakesTheSizeOfTheImagesBlock) {
    const Bytes file = fileOf(signal("sine", 20), SoundFileFormat::Aud1Pcm16);
    void* image = inBlock(file);
    // These entries are given no size and read it from the block's header. The guard is already
    // there, so both return the same image and can be called on it in turn.
    EXPECT_EQ(audio_LoadSound(image, "a sound"), image);
    EXPECT_EQ(audio_RegisterSound(image, "a sound"), image);
    // One byte short of its guard: the block decides, so it is copied.
    Bytes shorter = file;
    // 63 bytes hold all 20 samples but not the whole guard, so the image is copied and not
    // refused; the copy is back at 64.
    shorter.pop_back();
    void* cut = inBlock(shorter);
    Aud1Sample* copy = audio_RegisterSound(cut, "a sound");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<void*>(copy), cut);
    EXPECT_EQ(blockBytes(copy), file.size());
}

// Stands in for the error box. The text goes to stderr because the exit checks match on it, and
// code 3 differs from the 255 of the plain fatal exit, so the two ways out can't be confused.
[[noreturn]] void boxThenExit(const char* text) {
    std::fprintf(stderr, "Program Error box: %s\n", text);
    std::exit(3);
}

TEST_F(SoundLoad, TheEntryShowsTheProgramErrorBoxAndEnds) {
    ScratchFolder scratch("sound");  // for what the fatal exit writes
    Bytes file = fileOf(signal("sine", 20), SoundFileFormat::Aud1Pcm16);
    // A length of 1000 in an image of 64 bytes makes the loader refuse it.
    le32_Write(file.data() + 4, 1000);
    void* image = inBlock(file);
    core_Hooks.programError = boxThenExit;
    // The call ends a child process, not the test, so the same image can serve again below.
    EXPECT_EXIT(audio_LoadSound(image, "a sound"), ::testing::ExitedWithCode(3),
                "Program Error box: AUDIOMGR: Unknown Sound File \\.LWF");
    // With no hook the message goes out as a software error and the program ends with 255.
    core_Hooks.programError = nullptr;
    EXPECT_EXIT(audio_LoadSound(image, "a sound"), ::testing::ExitedWithCode(255),
                "Software Error: AUDIOMGR: Unknown Sound File \\.LWF");
}

void writeFile(const std::string& name, const Bytes& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a loader opens it.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(SoundLoad, AWholeFileLoadsFromTheDiskOrAPackNamedByItsFile) {
    ScratchFolder scratch("sound");
    const SoundSource pcm = signal("sine", 300, 2);
    const SoundSource mono = signal("noise", 1500);
    std::vector<int16_t> decoded;
    soundwrite_EncodeAdpcm(mono.samples, &decoded);
    writeFile("loose.wav", fileOf(pcm, SoundFileFormat::WavePcm16));
    ASSERT_EQ(pffwrite_Pack("sounds.pff", {{"sfx\\packed.wav", fileOf(mono, SoundFileFormat::WaveAdpcm)},
                                           {"sfx\\tone.aud", fileOf(mono, SoundFileFormat::Aud1Pcm16)}}),
              "");
    PffArchive* pack = pff_Open("sounds.pff");
    ASSERT_NE(pack, nullptr);
    file_SetPackSlot(0, pack);
    // The disk is searched before the pack. The two packed names have no loose file, so they must
    // come out of the pack.
    file_SetLooseFirst(1);

    const char* const names[] = {"loose.wav", "sfx\\packed.wav", "sfx\\tone.aud"};
    const std::vector<int16_t> wants[] = {guarded(firstChannel(pcm)), guarded(decoded),
                                          guarded(mono.samples)};
    // Taken with the pack already open, so its own blocks are not counted against the loads.
    const HeapCount before = heapCount();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        Aud1Sample* s = audio_LoadWav(names[i]);
        ASSERT_NE(s, nullptr);
        // Compares pointers, not text: the block keeps the caller's string itself, so a name has
        // to live as long as its sample.
        EXPECT_EQ(blockName(s), names[i]);
        EXPECT_EQ(samplesOf(s), wants[i]);
        // One block more, even for the ADPCM file that is decoded into a second one, so the file's
        // image must have been released.
        EXPECT_EQ(heapCount().count, before.count + 1);  // the sample's block alone
        mem_FreeMem(s);
    }
    pff_Close(pack);
}

TEST_F(SoundLoad, AMissingFileIsNoSampleAndShowsNoBox) {
    ScratchFolder scratch("sound");
    BoxRecorder boxes;
    const HeapCount before = heapCount();
    // Both settings are tried because the loader must stay quiet in either and hand the flag back
    // as it found it.
    for (int32_t shown : {1, 0}) {
        file_ShowErrorBoxes = shown;
        EXPECT_EQ(audio_LoadWav("missing.wav"), nullptr);
        EXPECT_EQ(file_ShowErrorBoxes, shown);
    }
    EXPECT_TRUE(BoxRecorder::boxes().empty());
    EXPECT_EQ(heapCount().count, before.count);
    // The flag stays the caller's for its own lookups.
    file_ShowErrorBoxes = 1;
    // The raw loader does show a box for the same file, which also proves that the recorder would
    // have caught one above.
    EXPECT_EQ(file_RawLoaderEx("missing.wav", nullptr), -1);
    EXPECT_EQ(BoxRecorder::boxes().size(), 1u);
}

}  // namespace
