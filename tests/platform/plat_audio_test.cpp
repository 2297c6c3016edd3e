// The sound output device: the ring's locks, its play position and what it
// plays, on the virtual clock and on SDL's dummy and disk drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/audio/plat_audio.h"
#include "testkit/env.h"
#include "testkit/scratch.h"

namespace {

// Appends in the order of the calls, so an index into the vector counts the bytes played since the
// listener was set.
void collect_Played(const uint8_t* bytes, uint32_t count, void* context) {
    auto* heard = static_cast<std::vector<uint8_t>*>(context);
    heard->insert(heard->end(), bytes, bytes + count);
}

// Bytes that are never 0, so what was written stands out from silence.
std::vector<uint8_t> make_Pattern(uint32_t count) {
    // Values run from 1 to 251 and start over: index 250 gives 251, index 251 gives 1. Neither 4
    // nor 12 divides evenly into 251, so bytes shifted by one frame don't match the pattern.
    std::vector<uint8_t> p(count);
    for (uint32_t i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(i % 251 + 1);
    return p;
}

// Writes bytes at offset through a lock and its unlock.
void write_Ring(const PlatAudioBackend* b, uint32_t offset, const std::vector<uint8_t>& bytes) {
    PlatAudioLock lock{};
    ASSERT_EQ(b->lock(offset, static_cast<uint32_t>(bytes.size()), &lock), 0);
    std::copy(bytes.begin(), bytes.begin() + lock.firstBytes, lock.first);
    // A request that crosses the end of the ring comes back in two pieces, and the second takes
    // what the first had no room for. Without a split firstBytes is the whole size, so this range
    // is empty and the null second pointer is not written through.
    std::copy(bytes.begin() + lock.firstBytes, bytes.end(), lock.second);
    b->unlock(&lock, lock.firstBytes, lock.secondBytes);
}

uint32_t play_Position(const PlatAudioBackend* b) {
    // Both start at a value that is no offset in these rings, so a call that leaves them alone
    // can't pass for position 0. The checks are EXPECT because ASSERT needs a function that
    // returns void.
    uint32_t play = 0xFFFFFFFF;
    uint32_t write = 0xFFFFFFFF;
    EXPECT_EQ(b->positions(&play, &write), 0);
    EXPECT_EQ(write, play);
    return play;
}

class ClockAudio : public ::testing::Test {
protected:
    // Some tests end with the ring still open or a listener pointing at a local vector, so the
    // clock is reset on both sides of each test.
    void SetUp() override { plat_AudioClockReset(); }
    void TearDown() override { plat_AudioClockReset(); }
    const PlatAudioBackend* b = plat_AudioClockBackend();
};

struct LockCase {
    const char* name;
    uint32_t channels, offset, bytes;
    int result;
    uint32_t firstBytes, secondBytes;
};

// Samples are 2 bytes, so a frame is 4 bytes in stereo and 12 with six channels. The ring keeps
// whole frames only: 131072 stays as it is for stereo, but six channels get 10922 * 12 = 131064. A
// stereo lock of 1000 at 131000 has 72 bytes left before the end and wraps with 928. An offset
// equal to the ring's size is still accepted and puts everything in the second piece; one frame
// further is refused.
const LockCase kLockCases[] = {
    {"StereoFromTheStart", 2, 0, 17632, 0, 17632, 0},
    {"StereoPastTheEnd", 2, 131000, 1000, 0, 72, 928},
    {"StereoAtTheEnd", 2, 131072, 2912, 0, 0, 2912},
    {"StereoWholeRing", 2, 0, 131072, 0, 131072, 0},
    {"SixChannelsAtTheEndOfWholeFrames", 6, 131064, 1000, 0, 0, 1000},
    {"SixChannelsPastTheEnd", 6, 131040, 48, 0, 24, 24},
    {"SixChannelsWholeRing", 6, 0, 131064, 0, 131064, 0},
    {"NothingIsRefused", 2, 0, 0, -1, 0, 0},
    {"MoreThanTheRingIsRefused", 2, 0, 131073, -1, 0, 0},
    {"MoreThanTheSixChannelRingIsRefused", 6, 0, 131065, -1, 0, 0},
    {"AnOffsetPastTheRingIsRefused", 2, 131076, 4, -1, 0, 0},
    {"AnOffsetPastTheSixChannelRingIsRefused", 6, 131068, 4, -1, 0, 0},
};

}  // namespace

TEST_F(ClockAudio, LocksSplitAtTheEndOfTheRingOfWholeFrames) {
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(b->open(c.channels, 131072), PLATAUDIO_OPENED);
        PlatAudioLock lock{};
        ASSERT_EQ(b->lock(c.offset, c.bytes, &lock), c.result);
        EXPECT_EQ(lock.firstBytes, c.firstBytes);
        EXPECT_EQ(lock.secondBytes, c.secondBytes);
        EXPECT_EQ(lock.second != nullptr, c.secondBytes != 0);
        if (c.secondBytes != 0) {
            // The second piece begins at the start of the ring, so the first lies exactly the
            // offset after it.
            EXPECT_EQ(lock.first, lock.second + c.offset);
        }
        b->close();
    }
}

TEST_F(ClockAudio, PlayStaysAtZeroUntilTheFirstBytesThenMovesByWholeFrames) {
    for (uint32_t channels : {2u, 6u}) {
        SCOPED_TRACE(channels);
        ASSERT_EQ(b->open(channels, 131072), PLATAUDIO_OPENED);
        EXPECT_EQ(plat_AudioClockChannels(), channels);
        // The clock counts microseconds. These 100 ms pass before bytes are handed over and must
        // not count later, or they would add 2205 frames to the position checked below.
        plat_AudioClockAdvance(100000);
        EXPECT_EQ(play_Position(b), 0u);
        PlatAudioLock lock{};
        ASSERT_EQ(b->lock(0, 64, &lock), 0);
        b->unlock(&lock, 0, 0);  // nothing written: nothing handed over
        plat_AudioClockAdvance(100000);
        EXPECT_EQ(play_Position(b), 0u);
        write_Ring(b, 0, make_Pattern(64));
        plat_AudioClockAdvance(33000);
        // 33000 * 22050 / 1000000 is 727.65, cut to 727 whole frames: 2908 bytes in stereo, 8724
        // with six channels.
        EXPECT_EQ(play_Position(b), 727u * 2 * channels);  // 33 ms at 22050 Hz
        b->close();
        EXPECT_EQ(plat_AudioClockChannels(), 0u);
    }
}

// What is written is heard once, in its place; the ring plays silence where
// nobody wrote and where it has played.
TEST_F(ClockAudio, PlaysWhatWasWrittenOnceThenSilence) {
    std::vector<uint8_t> heard;
    plat_AudioClockListen(collect_Played, &heard);
    ASSERT_EQ(b->open(6, 131072), PLATAUDIO_OPENED);
    const std::vector<uint8_t> pattern = make_Pattern(96);
    write_Ring(b, 131064 - 48, pattern);  // the last 4 frames and the first 4
    const uint32_t lap = 131064 / 12;
    // Two laps in microseconds, worked out in 64 bits because the product passes 32. The extra
    // 1000 makes up for the division rounding down, so both laps are heard in full.
    plat_AudioClockAdvance(2 * uint64_t{lap} * 1000000 / 22050 + 1000);
    ASSERT_GE(heard.size(), 2u * 131064);
    std::vector<uint8_t> expected(heard.size(), 0);
    // Playing starts at offset 0, so the half that wrapped is heard first and the half written
    // before the end closes the first lap. The second lap must be silent, which shows that played
    // bytes are cleared.
    std::copy(pattern.begin() + 48, pattern.end(), expected.begin());
    std::copy(pattern.begin(), pattern.begin() + 48, expected.begin() + 131064 - 48);
    EXPECT_EQ(heard, expected);
}

TEST_F(ClockAudio, AnUnlockCopiesNoMoreThanItsLockHandedOut) {
    std::vector<uint8_t> heard;
    plat_AudioClockListen(collect_Played, &heard);
    ASSERT_EQ(b->open(2, 131072), PLATAUDIO_OPENED);
    PlatAudioLock lock{};
    ASSERT_EQ(b->lock(131068, 8, &lock), 0);
    std::fill(lock.first, lock.first + lock.firstBytes, 7);
    std::fill(lock.second, lock.second + lock.secondBytes, 9);
    // The lock at 131068 split into 4 and 4 bytes; the far larger counts given here must be cut
    // back to those.
    b->unlock(&lock, 1000000, 1000000);
    // One lap of 32768 frames and 1 ms more, so the start of the ring comes round again and has to
    // be silent.
    plat_AudioClockAdvance(1000000 * 131072ull / 4 / 22050 + 1000);
    std::vector<uint8_t> expected(heard.size(), 0);
    std::fill(expected.begin(), expected.begin() + 4, 9);
    std::fill(expected.begin() + 131068, expected.begin() + 131072, 7);
    EXPECT_EQ(heard, expected);
}

TEST_F(ClockAudio, AFailedOpenLeavesNothingOpen) {
    for (PlatAudioOpenResult r : {PLATAUDIO_NO_DEVICE, PLATAUDIO_NO_RING}) {
        plat_AudioClockSetOpenResult(r);
        EXPECT_EQ(b->open(2, 131072), r);
        uint32_t play = 0;
        uint32_t write = 0;
        EXPECT_EQ(b->positions(&play, &write), -1);
        PlatAudioLock lock{};
        EXPECT_EQ(b->lock(0, 4, &lock), -1);
        EXPECT_EQ(plat_AudioClockChannels(), 0u);
    }
    // Opening is allowed again here, so the refusal below comes from the channel count alone.
    plat_AudioClockSetOpenResult(PLATAUDIO_OPENED);
    EXPECT_EQ(b->open(5, 131072), PLATAUDIO_NO_DEVICE);  // only stereo and six channels
}

// SDL's dummy driver plays in real time and shows nothing of it.
TEST(SdlAudio, OpensPlaysFromZeroOnceGivenBytesAndCloses) {
    const EnvVar driver("SDL_AUDIODRIVER", "dummy");
    const PlatAudioBackend* b = plat_AudioSdlBackend();
    for (uint32_t channels : {2u, 6u}) {
        SCOPED_TRACE(channels);
        ASSERT_EQ(b->open(channels, 131072), PLATAUDIO_OPENED);
        // Real time passes with nothing written, and the position must not have moved.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(play_Position(b), 0u);
        write_Ring(b, 0, make_Pattern(8192));
        uint32_t play = 0;
        // Polls for about 2 seconds at least before giving up, and stops as soon as the position
        // moves, since real time gives no exact moment to check.
        for (int i = 0; i < 400 && play == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            play = play_Position(b);
        }
        EXPECT_GT(play, 0u);
        EXPECT_EQ(play % (2 * channels), 0u);
        b->close();
        uint32_t write = 0;
        EXPECT_EQ(b->positions(&play, &write), -1);
        b->close();  // closing twice is harmless
    }
}

TEST(SdlAudio, ADriverThatIsNotThereIsNoDevice) {
    const EnvVar driver("SDL_AUDIODRIVER", "no_such_audio_driver");
    const PlatAudioBackend* b = plat_AudioSdlBackend();
    EXPECT_EQ(b->open(2, 131072), PLATAUDIO_NO_DEVICE);
    uint32_t play = 0;
    uint32_t write = 0;
    EXPECT_EQ(b->positions(&play, &write), -1);
    // Closing after an open that failed has to be accepted too.
    b->close();
}

// SDL's disk driver writes what the device played to a file: silence until
// the first bytes, those bytes once, then silence on every later lap.
TEST(SdlAudio, TheDiskDriverRecordsTheRingPlayedFromZero) {
    const ScratchFolder folder("plataudio");
    const std::filesystem::path file = folder.folder / "played.raw";
    const EnvVar driver("SDL_AUDIODRIVER", "disk");
    const EnvVar output("SDL_DISKAUDIOFILE", file.string());
    // Shortens the driver's wait between buffers to 1 ms, so that several laps are recorded faster
    // than they would play.
    const EnvVar delay("SDL_DISKAUDIODELAY", "1");
    const PlatAudioBackend* b = plat_AudioSdlBackend();
    for (uint32_t channels : {2u, 6u}) {
        SCOPED_TRACE(channels);
        ASSERT_EQ(b->open(channels, 131072), PLATAUDIO_OPENED);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<uint8_t> pattern = make_Pattern(4096);
        write_Ring(b, 0, pattern);
        const uint32_t ring = 131072 - 131072 % (2 * channels);
        std::error_code ec;
        // Waits for three laps, so that the place of the pattern is played again after its first
        // time. The limit is 1000 waits of 10 ms.
        for (int i = 0; i < 1000 && std::filesystem::file_size(file, ec) < 3 * ring; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Closed before the file is read, so that the recording no longer grows while it is
        // compared.
        b->close();
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> played{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
        ASSERT_GE(played.size(), 3u * ring);
        // How much silence comes first depends on timing, so the start is searched for. The
        // pattern has no 0 in it, which makes the first other byte its beginning; it must fall on
        // a whole frame, or the channels would be shifted.
        size_t start = 0;
        while (start < played.size() && played[start] == 0) ++start;
        ASSERT_LT(start, played.size());
        EXPECT_EQ(start % (2 * channels), 0u);
        ASSERT_LE(start + pattern.size(), played.size());
        EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), played.begin() + static_cast<long>(start)));
        // The number of zeros after the pattern must equal the number of bytes left, which means
        // that nothing else was heard on the later laps.
        EXPECT_EQ(std::count(played.begin() + static_cast<long>(start + pattern.size()), played.end(), 0),
                  static_cast<long>(played.size() - start - pattern.size()));
    }
}
