// The music bank and its stream: the blocks decoded into the mixer's stream
// slots, the banks that open and those that fail, segment selection and
// skipping, the level ramp on a virtual clock, and every fault of a bank's
// blocks (short reads, counts past a block, gain shifts).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "mksbf/sbf_write.h"
#include "music_test_support.h"
#include "platform/audio/plat_audio.h"
#include "runtime/le32.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "sound/music_local.h"
#include "sound/output.h"
#include "testkit/fixtures.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

// Opens banks over an idle script, so that a test picks its segments through music_PlaySegment and
// moves the stream itself, one music_StreamStep at a time. decoded gives the samples that the
// queued blocks are compared with.
class MusicStream : public ::testing::Test {
protected:
    void SetUp() override {
        music_StartTestAudio();
        music_WriteTestFile("idle.BIN", music_IdleScript());
    }
    void TearDown() override { music_EndTestAudio(); }

    // The form written as "bank.SBF" and opened; its decoded segments kept.
    int32_t openForm(const std::string& form) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(sbfwrite_Form(form, &bytes, &decoded), "");
        music_WriteTestFile("bank.SBF", bytes);
        return music_Open("bank.SBF", "idle.BIN", "kuvmusic");
    }
    // Steps until the segment is used up, emptying channels 1 and 2 after
    // each block so that every block starts at once; the blocks of channel.
    static std::vector<MixQueueEntry> streamSegment(uint32_t channel) {
        // A step that queues a block moves streamPair on; a step that skips or fails to read
        // leaves it, and nothing is collected. The entries are copies, but their sample pointers
        // lead into the mixer's slots, which later blocks overwrite. The bound of 100 ends the
        // loop if the segment is never used up.
        std::vector<MixQueueEntry> blocks;
        for (int i = 0; i < 100 && music_Stream.bytesLeft > 0; ++i) {
            const uint32_t pair = mixer.streamPair;
            music_StreamStep();
            if (mixer.streamPair != pair) blocks.push_back(music_NewestBlock(channel));
            audio_StopMusicChannels();
        }
        return blocks;
    }

    GlobalHeaps heaps;
    ScratchFolder folder{"music"};
    std::vector<SbfDecoded> decoded;
};

TEST_F(MusicStream, AnAdpcmBlockPlaysTheFilesFirstChannelOnTheRightWithFourZeroGuards) {
    ASSERT_EQ(openForm("tones"), 1);
    music_PlaySegment(0);
    const std::vector<MixQueueEntry> right = streamSegment(2);
    // One pass collects one channel's blocks, so the segment is started again from its beginning
    // for the other side.
    music_PlaySegment(0);
    const std::vector<MixQueueEntry> left = streamSegment(1);
    ASSERT_EQ(right.size(), 2u);
    ASSERT_EQ(left.size(), 2u);
    // 5000 frames: a whole block, then the 932 left.
    const uint32_t lengths[2] = {4068, 932};
    for (uint32_t b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(right[b].params.azimuth, 192);
        EXPECT_EQ(left[b].params.azimuth, 64);
        EXPECT_EQ(left[b].params.effect, 0);
        EXPECT_EQ(left[b].params.rate, 0x10000u);
        for (const MixQueueEntry* e : {&right[b], &left[b]}) {
            EXPECT_EQ(e->sample->length, lengths[b]);
            EXPECT_EQ(e->sample->is16Bit, 1);
            EXPECT_EQ(e->sample->rateFactor, 0x10000000u);
            for (uint32_t g = 0; g < 4; ++g) EXPECT_EQ(music_Samples16(e->sample)[lengths[b] + g], 0) << g;
        }
    }
    // Both slots of a pair are rewritten by the next block; compare the last.
    const std::vector<int16_t>& x = decoded[0].first;
    const std::vector<int16_t>& y = decoded[0].second;
    // With equal channels a swap of left and right would go unnoticed.
    ASSERT_NE(x, y);
    for (uint32_t i = 0; i < 932; ++i) {
        ASSERT_EQ(music_Samples16(right[1].sample)[i], x[4068 + i]) << i;
        ASSERT_EQ(music_Samples16(left[1].sample)[i], y[4068 + i]) << i;
    }
}

TEST_F(MusicStream, An8BitBlockPlaysItsFirstChannelOnTheLeftWithItsGainShifts) {
    ASSERT_EQ(openForm("pcm8"), 1);
    struct Case {
        uint32_t segment;
        uint8_t leftShift, rightShift;  // shift 20 counts 15
    };
    for (const Case c : {Case{0, 0, 3}, Case{1, 15, 1}}) {
        SCOPED_TRACE(c.segment);
        music_PlaySegment(c.segment);
        const std::vector<MixQueueEntry> left = streamSegment(1);
        music_PlaySegment(c.segment);
        const std::vector<MixQueueEntry> right = streamSegment(2);
        const SbfDecoded& d = decoded[c.segment];
        // Taking 1 off first keeps a full last block whole: 4096 frames give last = 4095 / 2048 =
        // 1 and 2048 frames in it, where 4096 / 2048 would give an empty third block.
        const size_t last = (d.first.size() - 1) / 2048;
        ASSERT_EQ(left.size(), last + 1);
        ASSERT_EQ(right.size(), last + 1);
        const uint32_t frames = static_cast<uint32_t>(d.first.size() - 2048 * last);  // the last block's
        for (const auto& [blocks, want, shift] :
             {std::tuple{&left, &d.first, c.leftShift}, std::tuple{&right, &d.second, c.rightShift}}) {
            const Aud1Sample* s = (*blocks)[last].sample;
            EXPECT_EQ(s->length, frames);
            EXPECT_EQ(s->is16Bit, 0);
            EXPECT_EQ(s->gainShift, shift);
            for (uint32_t i = 0; i < frames; ++i) ASSERT_EQ(music_Samples8(s)[i], (*want)[2048 * last + i]) << i;
            // The guards of an 8-bit block repeat its last sample, unlike the zeros after an ADPCM
            // block.
            for (uint32_t g = 0; g < 4; ++g) EXPECT_EQ(music_Samples8(s)[frames + g], want->back()) << g;
        }
    }
}

TEST_F(MusicStream, TheQueueOperationsRefuseFrameCountsOutsideTheirBlocks) {
    std::vector<uint8_t> block(4352, 0x80);
    struct Case {
        bool adpcm;
        uint32_t count;
        bool queued;
    };
    // The rows stand on both sides of each limit: ADPCM blocks take 1 to 4068 frames, while 8-bit
    // counts cover both channels together, from 8 to 4096 for 2048 frames a side. A refused count
    // must leave both channels silent, not one.
    for (const Case c : {Case{true, 0, false}, Case{true, 1, true}, Case{true, 4068, true},
                         Case{true, 4069, false}, Case{false, 7, false}, Case{false, 8, true},
                         Case{false, 4096, true}, Case{false, 4098, false}}) {
        SCOPED_TRACE(testing::Message() << c.adpcm << " " << c.count);
        audio_StopMusicChannels();
        if (c.adpcm)
            audio_QueueStreamAdpcm(block.data(), c.count);
        else
            audio_QueueStream8(block.data(), c.count, 0, 0);
        EXPECT_EQ(mixer.channels[1].sample != mixer_SilentSample, c.queued);
        EXPECT_EQ(mixer.channels[2].sample != mixer_SilentSample, c.queued);
    }
}

TEST_F(MusicStream, BanksThatDoNotFitTheirFileOrTheAudioDoNotOpen) {
    struct Case {
        const char* form;
        int32_t opens;
    };
    // Forms whose fault lies in a segment's blocks still open, since it shows only when that
    // segment is streamed. A form that fails must also end the music of the row before, which is
    // why playing has to match the result.
    for (const Case c : {Case{"tones", 1}, Case{"pcm8", 1}, Case{"skips", 1}, Case{"block-past", 1},
                         Case{"short", 1}, Case{"count8-past", 1}, Case{"table-past", 0}, Case{"count-past", 0},
                         Case{"segments2049", 0}}) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(openForm(c.form), c.opens);
        EXPECT_EQ(music_Stream.playing, c.opens);
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(sbfwrite_Form("tones", &bytes, nullptr), "");
    bytes[3] = '1';
    music_WriteTestFile("magic.SBF", bytes);
    EXPECT_EQ(music_Open("magic.SBF", "idle.BIN", "kuvmusic"), 0);
    EXPECT_EQ(music_Open("missing.SBF", "idle.BIN", "kuvmusic"), 0);
    // The good bank has to be there for the next call, which must let it go again when the script
    // is missing.
    EXPECT_EQ(openForm("tones"), 1);
    EXPECT_EQ(music_Open("bank.SBF", "missing.BIN", "kuvmusic"), 0);
    EXPECT_EQ(music_Stream.bankOpen, 0);
    audio_Shutdown();
    EXPECT_EQ(openForm("tones"), 0);
}

TEST_F(MusicStream, SegmentsWithBlocksTheBufferCannotHoldAreSkippedAtOnce) {
    ASSERT_EQ(openForm("skips"), 1);
    struct Case {
        uint32_t segment;
        bool plays;
    };
    // Block sizes 70000, 0, 4353, 4096; a number past the table plays segment 0.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{9, false}}) {
        SCOPED_TRACE(c.segment);
        // Segment 2 is one byte past the 4352 that a block may have, and segment 3 fits. Number 9
        // falls back to segment 0, whose block of 70000 is skipped as well, so it plays nothing
        // either.
        music_PlaySegment(c.segment);
        EXPECT_EQ(music_Stream.bytesLeft > 0, c.plays);
        EXPECT_EQ(streamSegment(1).size(), c.plays ? 1u : 0u);
    }
}

TEST_F(MusicStream, ReadsThatEndEarlyEndTheirSegment) {
    struct Case {
        const char* form;
        uint32_t segment;
        std::vector<uint32_t> lengths;  // of the blocks queued
    };
    for (const Case& c : {Case{"short", 1, {4068, 4068, 864}}, Case{"block-past", 1, {}},
                          Case{"count8-past", 0, {952}}}) {
        SCOPED_TRACE(c.form);
        ASSERT_EQ(openForm(c.form), 1);
        music_PlaySegment(c.segment);
        std::vector<uint32_t> lengths;
        for (const MixQueueEntry& e : streamSegment(1)) lengths.push_back(e.sample->length);
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_LE(music_Stream.bytesLeft, 0);
    }
}

TEST_F(MusicStream, AReadThatFailsIsTriedAgainAtTheSamePlace) {
    ASSERT_EQ(openForm("tones"), 1);
    music_PlaySegment(1);
    const uint64_t pos = music_Stream.filePos;
    const int64_t left = music_Stream.bytesLeft;
    // Reads of a folder fail.
    const int bank = music_Stream.fd;
    // A folder can be opened for reading but read() on it fails, which gives an error rather than
    // an early end. The bank's own descriptor is kept aside and put back afterwards.
    music_Stream.fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(music_Stream.fd, 0);
    EXPECT_EQ(music_StreamStep(), 0);
    EXPECT_EQ(mixer.channels[1].sample, mixer_SilentSample);
    EXPECT_EQ(music_Stream.filePos, pos);
    EXPECT_EQ(music_Stream.bytesLeft, left);
    close(music_Stream.fd);
    music_Stream.fd = bank;
    const std::vector<MixQueueEntry> right = streamSegment(2);
    // 9000 frames make blocks of 4068, 4068 and 864. Had the failed read moved the place on, a
    // block would be missing and the third would not begin at frame 8136.
    ASSERT_EQ(right.size(), 3u);
    EXPECT_EQ(music_Samples16(right[2].sample)[0], decoded[1].first[2 * 4068]);
}

TEST_F(MusicStream, ASegmentShorterThanABlockTakesItsLevelStepInOneBlock) {
    std::vector<uint8_t> bytes;
    ASSERT_EQ(sbfwrite_Form("tones", &bytes, nullptr), "");
    le32_Write(bytes.data() + sbfwrite_RecordOffset(bytes, 0) + 20, 100);
    music_WriteTestFile("bank.SBF", bytes);
    ASSERT_EQ(music_Open("bank.SBF", "idle.BIN", "kuvmusic"), 1);
    // The target must be set before music_PlaySegment, which works out the step from it. The
    // patched record makes the segment shorter than one block, so the whole way from full level to
    // 0 is one step instead of a division by no blocks.
    music_Stream.target = 0;
    music_PlaySegment(0);
    EXPECT_EQ(music_Stream.levelStep, -kMusicFullLevel);
    EXPECT_EQ(streamSegment(1).size(), 1u);
    EXPECT_EQ(music_Stream.level, 0);
}

TEST_F(MusicStream, TheVolumeAndLevelGiveEachBlocksVolume) {
    ASSERT_EQ(openForm("ramp"), 1);
    struct Case {
        int32_t set;
        uint8_t played;
    };
    // Settings are clamped to 0 to 255, so 300 plays like 255. The results fit the full level of
    // 255 and a division by 256 that cuts down: 128 * 255 / 256 = 127.5 gives 127, and 255 * 255 /
    // 256 gives 254.
    for (const Case c : {Case{128, 127}, Case{255, 254}, Case{300, 254}, Case{-5, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.set);
        music_SetVolume(c.set);
        music_PlaySegment(0);
        audio_StopMusicChannels();
        music_StreamStep();
        EXPECT_EQ(music_NewestBlock(1).params.volume, c.played);
        EXPECT_EQ(music_NewestBlock(2).params.volume, c.played);
    }
}

TEST_F(MusicStream, ALevelRampOnTheVirtualClockQueuesItsGoldenVolumes) {
    audio_DSoundOpen();
    ASSERT_EQ(audio_Output.open, 1);
    ASSERT_EQ(openForm("ramp"), 1);
    music_Stream.target = 0;  // as the script's GSDV(0) sets it
    music_PlaySegment(0);
    std::vector<uint32_t> volumes;
    for (int tick = 0; tick < 400 && music_Stream.bytesLeft > 0; ++tick) {
        // Each tick steps until the stream reports that its queue is full, at most seven times.
        // The depth is checked after every step, so a block queued beyond the limit shows at once.
        for (int i = 0; i < 7; ++i) {
            const uint32_t pair = mixer.streamPair;
            const int32_t full = music_StreamStep();
            if (mixer.streamPair != pair) volumes.push_back(music_NewestBlock(1).params.volume);
            ASSERT_LE(audio_StreamQueueDepth(), kMusicMaxQueued);
            if (full) break;
        }
        // Here the blocks are played out by the fill and the clock, not emptied by hand. Without
        // them the queue would stay full and the segment would not end.
        audio_DSoundTimerFill();
        plat_AudioClockAdvance(33000);
    }
    // The level falls from 255 to 0 over 20 blocks, 12.75 a block, and the first block still plays
    // at the full level. The second has 242.25, of which the whole part counts: 242 * 255 / 256 =
    // 241. The twentieth has 12.75, giving 12 * 255 / 256 = 11, and the step after it reaches 0.
    EXPECT_EQ(volumes, (std::vector<uint32_t>{254, 241, 228, 215, 203, 190, 177, 164, 152, 139, 126, 113, 101, 88,
                                              75, 62, 50, 37, 24, 11}));
    EXPECT_EQ(music_Stream.level, 0);
}

TEST_F(MusicStream, StopKeepsTheBankAndCloseReleasesIt) {
    ASSERT_EQ(openForm("tones"), 1);
    EXPECT_EQ(music_Stop(), 1);
    EXPECT_EQ(music_Stop(), 0);
    EXPECT_EQ(music_Stream.bankOpen, 1);
    music_Update();  // not playing: nothing is read
    EXPECT_EQ(mixer.channels[1].sample, mixer_SilentSample);
    music_Close();
    EXPECT_EQ(music_Stream.bankOpen, 0);
    EXPECT_EQ(music_Stream.fd, -1);
}

// The banks mksbf wrote for the build, opened as the game opens them.
TEST(MusicBankFiles, TheWrittenBanksOpenOrFailAsTheirFormsSay) {
    const std::string dir = fixture_Folder("KESTREL_SBF_FIXTURES", KESTREL_SBF_FIXTURES);
    GlobalHeaps heaps;
    music_StartTestAudio();
    const ScratchFolder folder("musicfiles");
    music_WriteTestFile("idle.BIN", music_IdleScript());
    for (const std::string& form : sbfwrite_FormNames()) {
        SCOPED_TRACE(form);
        std::filesystem::copy_file(std::filesystem::path(dir) / (form + ".SBF"), form + ".SBF");
        const bool fits = form != "table-past" && form != "count-past" && form != "segments2049";
        EXPECT_EQ(music_Open((form + ".SBF").c_str(), "idle.BIN", "kuvmusic"), fits ? 1 : 0);
        // Four numbers are tried whatever the bank holds, since one past the table plays segment
        // 0. Banks that did not open are left out.
        for (uint32_t s = 0; s < 4 && fits; ++s) {
            music_PlaySegment(s);
            for (int i = 0; i < 200 && music_Stream.bytesLeft > 0; ++i) {
                music_StreamStep();
                audio_StopMusicChannels();
            }
            EXPECT_LE(music_Stream.bytesLeft, 0);
        }
    }
    music_EndTestAudio();
}

}  // namespace
