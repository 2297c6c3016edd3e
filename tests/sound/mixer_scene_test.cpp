// Scripted scenes mixed by the mixer in calls of random sizes (odd byte
// counts too) equal the plain reference mixer byte for byte, in stereo and
// in six channels.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "ref_mixer.h"
#include "reverb_defs.h"
#include "sound/audio.h"
#include "sound/mixer.h"
#include "test_samples.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

// Plays a scripted list of events into two mixers and compares the bytes they give. SceneRun turns
// each event into an audio_ call for the mixer under test and the matching call on RefMixer, and
// checks that both answer alike. Between events the reference mixes frame by frame, while
// audio_MixBlock covers the same stretch in calls of random length. A scene's events must
// therefore be in ascending frame order and below its frame count, for the loop to stop exactly at
// each one.
enum class Op { PlayOn, Loop, Play, Queue, Stop, Update, StopAll };

// Which fields count depends on op: Play ignores channel, since the mixer picks one; Stop needs
// only channel; Update ignores sample; StopAll needs neither. The rate is a factor with 0x10000 as
// the sample's own speed.
struct Event {
    uint32_t frame;
    Op op;
    uint32_t channel;
    uint32_t sample;
    uint8_t azimuth, volume, effect;
    uint32_t rate;
};

struct Scene {
    const char* name;
    uint32_t frames;
    uint32_t preset;
    std::vector<Event> events;
};

// Values lie from -amplitude to amplitude: with 127 the remainder is 0 to 254, less 127.
// std::mt19937 gives the same numbers for a seed everywhere, and a plain remainder keeps it so
// where a standard distribution need not.
std::vector<int32_t> noise(size_t n, uint32_t seed, int32_t amplitude) {
    std::mt19937 rng(seed);
    std::vector<int32_t> v(n);
    for (int32_t& x : v) x = static_cast<int32_t>(rng() % (2 * amplitude + 1)) - amplitude;
    return v;
}

// An event's sample field is an index in the order of these add calls, so a new sample belongs at
// the end. Index 5 is empty and index 6 only three samples long.
class SceneSamples {
public:
    SceneSamples() {
        add(noise(700, 1, 30000), 22050, 16);
        add(noise(300, 2, 127), 11025, 8);
        add(noise(2000, 3, 32767), 44100, 16);
        add(noise(5, 4, 120), 44100, 8);
        add(noise(1200, 5, 20000), 32000, 16, 2);
        add({}, 22050, 16);  // length 0
        add(noise(3, 6, 25000), 22050, 16);
    }
    const Aud1Sample* operator[](uint32_t i) const { return samples_[i]->get(); }

private:
    void add(const std::vector<int32_t>& v, uint32_t rate, uint32_t bits, uint8_t shift = 0) {
        samples_.push_back(std::make_unique<TestSample>(v, rate, bits, shift));
    }
    // A TestSample keeps its place in memory however the vector grows; the events hand its address
    // to both mixers.
    std::vector<std::unique_ptr<TestSample>> samples_;
};

// ChannelChoice and Crowded stand empty here and get their events in scene_Events. In IdleTail
// everything stops at frame 300, so the last 8700 frames compare what comes out with no channel
// playing.
const Scene kScenes[] = {
    {"LoopUpdates",
     5000,
     1,
     {{0, Op::Loop, 4, 1, 40, 200, 100, 0x10000},
      {0, Op::Loop, 5, 4, 100, 255, 0, 0x14000},
      {500, Op::Update, 4, 0, 200, 90, 30, 0x18000},
      {1300, Op::Update, 5, 0, 160, 40, 255, 0x9000},
      {2500, Op::Update, 4, 0, 0, 255, 0, 0x10000},
      {3000, Op::Loop, 4, 6, 64, 255, 255, 0x10000}}},
    {"QueueTakeOver",
     4000,
     1,
     {{0, Op::Queue, 1, 0, 64, 200, 0, 0x10000},
      {0, Op::Queue, 2, 0, 192, 200, 0, 0x10000},
      {0, Op::Queue, 1, 6, 64, 200, 0, 0x10000},
      {0, Op::Queue, 1, 3, 64, 220, 0, 0x10000},
      {0, Op::Queue, 2, 2, 192, 255, 0, 0x10000},
      {0, Op::Queue, 1, 1, 64, 180, 10, 0x10000},
      {200, Op::Queue, 2, 4, 192, 255, 0, 0x10000},
      {200, Op::Queue, 2, 5, 192, 255, 0, 0x10000},
      {200, Op::Queue, 2, 0, 192, 255, 0, 0x10000},
      {1200, Op::Queue, 1, 2, 64, 255, 90, 0x10000},
      {1201, Op::Queue, 1, 0, 64, 255, 90, 0x10000}}},
    {"Stops",
     3000,
     1,
     {{0, Op::PlayOn, 3, 2, 0, 255, 0, 0x10000},
      {0, Op::Play, 0, 0, 20, 255, 60, 0x10000},
      {10, Op::Play, 0, 0, 80, 200, 60, 0x10000},
      {20, Op::Play, 0, 4, 150, 255, 60, 0x12000},
      {400, Op::Stop, 3, 0, 0, 0, 0, 0},
      {401, Op::Stop, 3, 0, 0, 0, 0, 0},
      {450, Op::Stop, 23, 0, 0, 0, 0, 0},
      {1500, Op::StopAll, 0, 0, 0, 0, 0, 0},
      {1600, Op::Play, 0, 2, 230, 255, 255, 0x10000},
      {1700, Op::Loop, 9, 1, 10, 255, 200, 0x10000},
      {2200, Op::Stop, 9, 0, 0, 0, 0, 0}}},
    {"ChannelChoice", 6000, 1, {}},
    {"VolumeZero",
     2000,
     1,
     {{0, Op::PlayOn, 10, 2, 0, 0, 255, 0x10000},
      {0, Op::Loop, 7, 0, 30, 0, 0, 0x10000},
      {5, Op::Play, 0, 1, 0, 0, 0, 0x10000},
      {6, Op::Play, 0, 1, 99, 255, 0, 0x10000}}},
    {"IdleTail", 9000, 1, {{0, Op::Play, 0, 2, 0, 255, 255, 0x10000}, {300, Op::StopAll, 0, 0, 0, 0, 0, 0}}},
    {"FastAndSlow",
     3000,
     0,
     {{0, Op::PlayOn, 11, 0, 10, 255, 40, 0x55580},
      {0, Op::PlayOn, 12, 1, 60, 255, 40, 0x55600},
      {0, Op::PlayOn, 13, 2, 120, 255, 40, 0x300000},
      {0, Op::PlayOn, 14, 4, 180, 255, 40, 0x100},
      {0, Op::Loop, 15, 3, 240, 255, 40, 0x7FFFF},
      {0, Op::Loop, 16, 6, 250, 255, 40, 0xFFFFFFFF}}},
    {"Crowded", 2000, 2, {}},
};

// Scenes that are many events alike, made in code.
std::vector<Event> scene_Events(const Scene& scene) {
    std::vector<Event> events = scene.events;
    // The match is by name, so a scene renamed in kScenes alone would run without events.
    // std::string makes == compare text, not pointers.
    if (std::string(scene.name) == "ChannelChoice") {
        // The last event falls at 39 x 140 = 5460, inside the scene's 6000 frames. Azimuth and
        // effect wrap at 256: i = 7 gives 7 x 37 = 259, kept as 3.
        for (uint32_t i = 0; i < 40; ++i)
            events.push_back({i * 140, Op::Play, 0, i % 5, static_cast<uint8_t>(i * 37),
                              static_cast<uint8_t>((i * 91) % 256), static_cast<uint8_t>(i * 13),
                              0x8000u + i * 0x1000u});
    } else if (std::string(scene.name) == "Crowded") {
        for (uint32_t c = 0; c < 24; ++c)
            events.push_back({c * 3, Op::Loop, c, c % 3 == 0 ? 2u : c % 5, static_cast<uint8_t>(c * 11), 255,
                              static_cast<uint8_t>(c * 10), 0x10000});
    }
    return events;
}

// Runs the events due at frame on both mixers; returns at once if none.
class SceneRun {
public:
    SceneRun(const SceneSamples& samples, RefMixer& ref) : samples_(samples), ref_(ref) {}

    void apply(const Event& e) {
        const Aud1Sample* s = samples_[e.sample];
        switch (e.op) {
            case Op::PlayOn:
                handles_[e.channel] =
                    audio_PlayOnChannel(e.channel, s, e.azimuth, e.volume, e.effect, e.rate);
                started_[e.channel] = s;
                ref_.playOnChannel(e.channel, s, e.azimuth, e.volume, e.effect, e.rate);
                break;
            case Op::Loop:
                handles_[e.channel] = audio_PlayLoop(s, e.azimuth, e.volume, e.effect, e.rate, e.channel);
                started_[e.channel] = s;
                ref_.playLoop(e.channel, s, e.azimuth, e.volume, e.effect, e.rate);
                break;
            case Op::Play: {
                const VoiceHandle h = audio_Play(s, e.azimuth, e.volume, e.effect, e.rate);
                const uint32_t c = ref_.play(s, e.azimuth, e.volume, e.effect, e.rate);
                EXPECT_EQ(h & 63u, c) << "at frame " << e.frame;
                handles_[c] = h;
                started_[c] = s;
                break;
            }
            case Op::Queue:
                // A queue call tells only whether the sample was taken and gives no handle, so
                // handles_ and started_ keep what the last start left.
                EXPECT_EQ(audio_QueueOnChannel(e.channel, s, e.azimuth, e.volume, e.effect, e.rate) == 1,
                          ref_.queue(e.channel, s, e.azimuth, e.volume, e.effect, e.rate));
                break;
            case Op::Stop: {
                // A handle should hold only while its channel still plays the sample it was given
                // for. In the scene Stops, channel 3 is stopped at frame 400 and again at 401, and
                // the second call must return 0.
                const bool valid =
                    started_[e.channel] != nullptr && ref_.current(e.channel) == started_[e.channel];
                EXPECT_EQ(audio_StopChannel(handles_[e.channel]) != 0, valid) << "at frame " << e.frame;
                if (valid) ref_.stop(e.channel);
                break;
            }
            case Op::Update: {
                const bool valid =
                    started_[e.channel] != nullptr && ref_.current(e.channel) == started_[e.channel];
                EXPECT_EQ(
                    audio_UpdateChannel(handles_[e.channel], e.azimuth, e.volume, e.effect, e.rate) != 0,
                    valid)
                    << "at frame " << e.frame;
                // The reference goes by channel and knows no handles, so a stale one is screened
                // out here; otherwise it would change whatever plays there now.
                if (valid) ref_.update(e.channel, e.azimuth, e.volume, e.effect, e.rate);
                break;
            }
            case Op::StopAll:
                audio_StopAll();
                for (uint32_t c = 0; c < kAudioChannels; ++c) ref_.stop(c);
                break;
        }
    }

private:
    const SceneSamples& samples_;
    RefMixer& ref_;
    VoiceHandle handles_[kAudioChannels] = {};
    const Aud1Sample* started_[kAudioChannels] = {};
};

struct SceneCase {
    const Scene* scene;
    uint32_t bytesPerFrame;
};

class MixerScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(MixerScene, EqualsTheReferenceByteForByte) {
    const Scene& scene = *GetParam().scene;
    const uint32_t bpf = GetParam().bytesPerFrame;
    GlobalHeaps heaps;
    ASSERT_TRUE(heaps.ok);
    ScratchFolder folder("mixer_scene");
    std::ofstream("reverb.def", std::ios::binary) << kTestReverbDef;
    sound_ResetAll();
    // The mode counts output channels of two bytes each: 12 / 2 = 6, 4 / 2 = 2. Nothing later in
    // the test sets the format, so the mode has to be in place before audio_Init.
    audio_OutputMode = bpf == 12 ? 6 : 2;
    audio_Init();
    audio_SetReverbPreset(scene.preset);
    const SceneSamples samples;
    RefMixer ref(bpf);
    ref.setPreset(reverb_TestPreset(scene.preset));
    SceneRun run(samples, ref);
    const std::vector<Event> events = scene_Events(scene);

    std::vector<uint8_t> want(scene.frames * bpf);
    std::vector<uint8_t> got(scene.frames * bpf + bpf);
    std::mt19937 rng(7);
    uint32_t done = 0;
    size_t next = 0;
    while (done < scene.frames) {
        for (; next < events.size() && events[next].frame == done; ++next) {
            run.apply(events[next]);
            // A mismatch in apply is only an EXPECT; ending here keeps one wrong answer from
            // returning as a long run of differing bytes.
            ASSERT_FALSE(HasFailure()) << scene.name;
        }
        const uint32_t until = next < events.size() ? events[next].frame : scene.frames;
        for (uint32_t f = done; f < until; ++f) ref.mixFrame(&want[f * bpf]);
        while (done < until) {
            // Up to the next event, sometimes a few bytes short of a frame more.
            const uint32_t bytes = static_cast<uint32_t>(rng() % ((until - done) * bpf + bpf));
            // With 10 stereo frames left, bytes is 0 to 43, so at most 10 whole frames are mixed
            // and the next event is not overrun. Odd bytes are dropped, and a call too short for
            // one frame leaves done as it was.
            done += audio_MixBlock(&got[done * bpf], bytes) / bpf;
        }
    }
    // Done before the comparison, because a failing ASSERT_EQ returns at once and the samples are
    // destroyed on the way out.
    sound_ResetAll();
    got.resize(want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << scene.name << ": frame " << i / bpf << ", byte " << i % bpf;
}

std::vector<SceneCase> scene_Cases() {
    std::vector<SceneCase> cases;
    for (const Scene& s : kScenes) {
        cases.push_back({&s, 4});
        cases.push_back({&s, 12});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenes, MixerScene, ::testing::ValuesIn(scene_Cases()),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so a suffix tells the two cases of a scene apart.
                             return std::string(info.param.scene->name) +
                                    (info.param.bytesPerFrame == 4 ? "Stereo" : "SixChannels");
                         });

}  // namespace
