// The sound-file writer in code: image headers and guards, WAVE chunks in
// their order, the ADPCM encoder's blocks and what it decodes to, and what
// it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mksound/sound_write.h"

namespace {

// Bytes are read low first. The top byte is widened before its shift because a byte of 0x80 or
// more, promoted to int, would not fit once moved up 24 bits. There is no bounds check, so the
// caller must make sure that at + 4 lies within the buffer.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t half(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string id(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// The samples are interleaved and counted over all channels: six values with two channels make
// three frames.
SoundSource source(std::vector<int16_t> samples, uint32_t channels = 1, uint32_t rate = 22050) {
    SoundSource s;
    s.rate = rate;
    s.channels = channels;
    s.samples = std::move(samples);
    return s;
}

// A refusal is recorded as a test failure but does not stop the test, so callers that go on to
// index the bytes rely on the write having worked.
std::vector<uint8_t> write(const SoundSource& s, SoundFileFormat format,
                           std::vector<SoundExtraChunk> extras = {}) {
    SoundWriteOptions o;
    o.format = format;
    o.extras = std::move(extras);
    std::vector<uint8_t> out;
    EXPECT_EQ(soundwrite_Write(s, o, &out), "");
    return out;
}

// The chunks after the RIFF head as "id:size", stepping to even sizes.
std::vector<std::string> chunks(const std::vector<uint8_t>& b) {
    std::vector<std::string> out;
    // The walk starts past the 12-byte RIFF head and stops once fewer than 8 bytes remain, so
    // word() and id() stay inside the buffer.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = word(b, at + 4);
        out.push_back(id(b, at) + ":" + std::to_string(size));
        // A RIFF or LIST is stepped into, past its id, size and form type only, so its children
        // are listed after it. Any other chunk is stepped over whole: an odd data chunk of 3 bytes
        // moves on by 8 + 3 + 1 = 12.
        at += (id(b, at) == "RIFF" || id(b, at) == "LIST") ? 12 : 8 + size + (size & 1);
    }
    return out;
}

TEST(SoundWrite, RateFactorsAreTheRateIn2To29thsOf44100) {
    EXPECT_EQ(soundwrite_RateFactor(22050), 0x10000000u);
    EXPECT_EQ(soundwrite_RateFactor(11025), 0x08000000u);
    EXPECT_EQ(soundwrite_RateFactor(44100), 0x20000000u);
    EXPECT_EQ(soundwrite_RateFactor(8000), 97391549u);  // 8000 x 2^29 / 44100 = 97391548.7
    // The exact factor would need far more than 32 bits, so the result is held at the largest
    // value.
    EXPECT_EQ(soundwrite_RateFactor(UINT32_MAX), UINT32_MAX);
}

TEST(SoundWrite, ImagesHoldTheirHeaderTheFirstChannelAndTheGuard) {
    const SoundSource stereo = source({1000, 7, -256, 7, 3, 7}, 2, 11025);
    const std::vector<uint8_t> a16 = write(stereo, SoundFileFormat::Aud1Pcm16);
    // Three frames give three samples of the first channel at 2 bytes each, then a guard of four
    // more samples: 16 + 6 + 8 = 30 bytes. The 7s of the second channel must not appear.
    ASSERT_EQ(a16.size(), 16u + 2 * 3 + 2 * 4);
    EXPECT_EQ(id(a16, 0), "AUD1");
    EXPECT_EQ(word(a16, 4), 3u);
    EXPECT_EQ(word(a16, 8), 0x08000000u);
    // Byte 15 tells the sample widths apart: 1 here for 16 bits, 0 in the 8-bit image below.
    EXPECT_EQ(a16[15], 1);
    const int16_t want16[] = {1000, -256, 3, 1000, -256, 3, 1000};  // the guard runs round a short sample
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(static_cast<int16_t>(half(a16, 16 + 2 * i)), want16[i]) << i;

    const std::vector<uint8_t> a8 = write(stereo, SoundFileFormat::Aud1Pcm8);
    ASSERT_EQ(a8.size(), 16u + 3 + 4);
    EXPECT_EQ(a8[15], 0);
    EXPECT_EQ(static_cast<int8_t>(a8[16]), 3);   // 1000 >> 8
    EXPECT_EQ(static_cast<int8_t>(a8[17]), -1);  // -256 >> 8

    const std::vector<uint8_t> samp = write(stereo, SoundFileFormat::Samp);
    ASSERT_EQ(samp.size(), 16u + 3);  // no guard
    EXPECT_EQ(id(samp, 0), "SAMP");
    // SAMP bytes are unsigned, the 8-bit value plus 128: 3 becomes 131 and -1 becomes 127.
    EXPECT_EQ(samp[16], 131);
    EXPECT_EQ(samp[17], 127);

    SoundWriteOptions bare;
    bare.format = SoundFileFormat::Aud1Pcm16;
    bare.guard = false;
    bare.gainShift = 3;
    std::vector<uint8_t> out;
    ASSERT_EQ(soundwrite_Write(stereo, bare, &out), "");
    EXPECT_EQ(out.size(), 16u + 2 * 3);
    // The gain shift lands in byte 12 of the header.
    EXPECT_EQ(out[12], 3);
}

TEST(SoundWrite, PcmWavesHoldFmtAndDataWithTheSamplesInterleaved) {
    const SoundSource stereo = source({1000, -1000, 256, -257, 0, 32767}, 2, 44100);
    const std::vector<uint8_t> w16 = write(stereo, SoundFileFormat::WavePcm16);
    EXPECT_EQ(id(w16, 0), "RIFF");
    EXPECT_EQ(word(w16, 4), w16.size() - 8);
    EXPECT_EQ(id(w16, 8), "WAVE");
    EXPECT_EQ(chunks(w16), (std::vector<std::string>{"fmt :16", "data:12"}));
    EXPECT_EQ(half(w16, 20), 1);        // PCM
    EXPECT_EQ(half(w16, 22), 2);        // channels
    EXPECT_EQ(word(w16, 24), 44100u);   // rate
    EXPECT_EQ(word(w16, 28), 176400u);  // bytes a second
    EXPECT_EQ(half(w16, 32), 4);        // block align
    EXPECT_EQ(half(w16, 34), 16);       // bits
    // Sample 3, the second channel of the second frame, stands 6 bytes into the data, which begins
    // at 44.
    EXPECT_EQ(static_cast<int16_t>(half(w16, 44 + 6)), -257);

    const std::vector<uint8_t> w8 = write(source({1000, -1000, 256}), SoundFileFormat::WavePcm8);
    EXPECT_EQ(chunks(w8), (std::vector<std::string>{"fmt :16", "data:3"}));
    EXPECT_EQ(w8.size(), 44u + 3 + 1);  // the odd data chunk padded
    EXPECT_EQ(w8[44], 131);
    // The shift rounds down, so -1000 >> 8 is -4, and -4 + 128 = 124.
    EXPECT_EQ(w8[45], 124);
    EXPECT_EQ(w8[47], 0);
}

TEST(SoundWrite, ExtraChunksStandBeforeFmtInTheirOrder) {
    const SoundSource s = source({1, 2, 3, 4});
    const std::vector<uint8_t> w = write(s, SoundFileFormat::WavePcm16,
                                         {SoundExtraChunk::List, SoundExtraChunk::NestedRiff,
                                          SoundExtraChunk::OddPadded, SoundExtraChunk::Large});
    // LIST:32 is its 4-byte type, 8 + 4 for INAM and 8 + 8 for ISFT. The nested RIFF's head ends
    // at 12 + 40 + 8 = 60, and its size covers the rest of the file. LIST:17 is 4 + 8 + 5, its pad
    // byte not counted.
    EXPECT_EQ(chunks(w), (std::vector<std::string>{"LIST:32", "INAM:4", "ISFT:8",
                                                   "RIFF:" + std::to_string(w.size() - 60), "LIST:17",
                                                   "INAM:5", "junk:2049", "fmt :16", "data:8"}));
    EXPECT_EQ(word(w, 4), w.size() - 8);

    const std::vector<uint8_t> unpadded =
        write(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::OddUnpadded});
    EXPECT_EQ(unpadded.size(), write(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::OddPadded}).size() - 1);
    // The offset is worked out by hand because chunks() would skip a pad byte that is not there
    // and lose its place.
    EXPECT_EQ(id(unpadded, 12 + 8 + 17), "fmt ");  // straight after the odd chunk

    const std::vector<uint8_t> misplaced = write(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::Misplaced});
    EXPECT_EQ(chunks(misplaced), (std::vector<std::string>{"data:8", "fmt :16"}));

    const std::vector<uint8_t> oversized = write(s, SoundFileFormat::WavePcm16, {SoundExtraChunk::Oversized});
    EXPECT_EQ(oversized.size(), 44u + 8);
    // Only the size field claims the extra 4096 bytes; the file still ends after the 8 real ones.
    EXPECT_EQ(word(oversized, 40), 8u + 4096);
}

TEST(SoundWrite, AdpcmFilesHoldWholeBlocksAndTheirSampleCount) {
    SoundSource s;
    ASSERT_EQ(soundwrite_MakeSignal("sine", 1017 + 100, 1, 22050, 300, 12000, &s), "");
    const std::vector<uint8_t> w = write(s, SoundFileFormat::WaveAdpcm);
    // 1117 samples need a full block and 100 samples of a second, which is still written whole: 2
    // x 512 = 1024. The fact count keeps the true length, so a reader can drop the padding.
    EXPECT_EQ(chunks(w), (std::vector<std::string>{"fmt :20", "fact:4", "data:1024"}));
    EXPECT_EQ(half(w, 20), 0x11);
    EXPECT_EQ(half(w, 32), 512);
    EXPECT_EQ(half(w, 34), 4);
    // A block's 4-byte head holds one sample and the other 508 bytes hold two codes each: 1 + 1016
    // = 1017.
    EXPECT_EQ(half(w, 38), 1017);          // samples a block
    EXPECT_EQ(word(w, 48), 1117u);         // the fact count
    const size_t data = 12 + 28 + 12 + 8;  // fmt and fact chunks, the data chunk's head
    EXPECT_EQ(static_cast<int16_t>(half(w, data)), s.samples[0]);
    EXPECT_EQ(w[data + 2], 0);  // the first block starts at step index 0
    EXPECT_EQ(static_cast<int16_t>(half(w, data + 512)), s.samples[1017]);
    EXPECT_GT(w[data + 512 + 2], 0);  // the second carries the index on
    EXPECT_EQ(w[data + 512 + 3], 0);
}

TEST(SoundWrite, TheAdpcmEncoderTracksItsSignalAndReportsWhatDecodes) {
    SoundSource s;
    ASSERT_EQ(soundwrite_MakeSignal("sine", 3000, 1, 22050, 440, 16000, &s), "");
    std::vector<int16_t> decoded;
    const std::vector<uint8_t> blocks = soundwrite_EncodeAdpcm(s.samples, &decoded);
    // 3000 samples fill two blocks of 1017 and part of a third, yet the decoded samples stop at
    // the source's length.
    EXPECT_EQ(blocks.size(), 3u * 512);
    ASSERT_EQ(decoded.size(), s.samples.size());
    double error = 0, power = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
        error += std::pow(decoded[i] - s.samples[i], 2.0);
        power += std::pow(s.samples[i], 2.0);
    }
    // 25 dB means the summed squared error is below about 1/316 of the signal's.
    EXPECT_GT(10 * std::log10(power / error), 25.0);  // dB signal to error, past the start-up
    EXPECT_EQ(decoded[0], s.samples[0]);
    EXPECT_EQ(decoded[1017], s.samples[1017]);  // each block opens with its exact sample

    // A step up from 0 at index 0: the first code is 7, low nibble first.
    const std::vector<uint8_t> up = soundwrite_EncodeAdpcm({0, 30000, 30000}, &decoded);
    EXPECT_EQ(up[4] & 0xF, 7);
    // At index 0 the step is 7, and code 7 adds 0 + 7 + 3 + 1 = 11. The index then rises by 8 to a
    // step of 16, where code 7 adds 2 + 16 + 8 + 4 = 30, giving 41.
    EXPECT_EQ(decoded, (std::vector<int16_t>{0, 11, 41}));
}

TEST(SoundWrite, SignalsAreMadeInCode) {
    SoundSource s;
    ASSERT_EQ(soundwrite_MakeSignal("cosine", 4, 2, 22050, 0, 16000, &s), "");
    // At frequency 0 a cosine stays at its peak, and the second channel carries half the
    // amplitude.
    EXPECT_EQ(s.samples, (std::vector<int16_t>{16000, 8000, 16000, 8000, 16000, 8000, 16000, 8000}));
    ASSERT_EQ(soundwrite_MakeSignal("ramp", 3, 1, 8000, 0, 100, &s), "");
    EXPECT_EQ(s.samples, (std::vector<int16_t>{-100, 0, 100}));
    EXPECT_EQ(s.rate, 8000u);
    EXPECT_NE(soundwrite_MakeSignal("hum", 3, 1, 8000, 0, 100, &s), "");
    EXPECT_NE(soundwrite_MakeSignal("ramp", 3, 3, 8000, 0, 100, &s), "");
}

// Each case breaks a single rule, so the message can be matched exactly: two samples in two
// channels are one whole frame, which leaves only the channel limit of ADPCM to refuse them.
TEST(SoundWrite, RefusesWhatTheFormatsCannotHold) {
    struct Case {
        SoundSource source;
        SoundFileFormat format;
        std::vector<SoundExtraChunk> extras;
        const char* error;
    } cases[] = {
        {source({1, 2}, 2), SoundFileFormat::WaveAdpcm, {}, "ADPCM of more than one channel"},
        {source({1, 2, 3}, 3), SoundFileFormat::WavePcm16, {}, "a channel count of 3 (1 or 2)"},
        {source({1, 2, 3}, 2), SoundFileFormat::WavePcm16, {}, "samples that do not make whole frames"},
        {source({1}, 1, 0), SoundFileFormat::WavePcm16, {}, "a rate of 0"},
        {source({1}),
         SoundFileFormat::Samp,
         {SoundExtraChunk::List},
         "extra chunks in an AUD1 or SAMP image"},
    };
    for (const Case& c : cases) {
        SoundWriteOptions o;
        o.format = c.format;
        o.extras = c.extras;
        std::vector<uint8_t> out;
        EXPECT_EQ(soundwrite_Write(c.source, o, &out), c.error);
    }
}

}  // namespace
