// Sound-set banks: banks our writer makes, loaded from bytes and through
// the file manager; every hostile variant refused with the heap as before;
// the lookups; the member picks, rates and levels of a play; the distance
// gains.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mklwf/lwf_write.h"
#include "mksound/sound_write.h"
#include "runtime/core_hooks.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "sound/sndtrig_local.h"
#include "testkit/fixtures.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests take this count before a load and compare it after the free or the refusal, so a block
// left behind shows as a difference.
uint32_t heapBlocks() {
    uint32_t count, total, gaps;
    mem_GetStats(&count, &total, &gaps);
    return count;
}

LwfMember member(uint32_t index, uint32_t volume = 255, uint32_t maximum = 255) {
    LwfMember m;
    m.index = index;
    m.volume = volume;
    m.maximum = maximum;
    return m;
}

// The flag bits the tests rely on: 0x2 and 0x4 are classes matched against the trigger word, 0x1
// passes the caller's azimuth on, 0x10 plays the members in order, 0x80 in a rotation, 0x20 is the
// bit an entry can ask to match, and 0x40 loads the samples with the bank. The default 0x6 has
// both classes and a random pick.
LwfLayer layer(std::vector<LwfMember> members, uint32_t flags = 0x6, uint16_t range = 0, uint16_t fadeIn = 0) {
    LwfLayer l;
    l.members = std::move(members);
    l.flags = flags;
    l.range = range;
    l.fadeIn = fadeIn;
    return l;
}

// With flags 1 a layer plays only if its bit 0x20 equals that of the trigger word; with 0 the bit
// is ignored.
LwfEntry entry(const char* name, std::vector<LwfLayer> layers, uint32_t flags = 0) {
    LwfEntry e;
    e.name = name;
    e.layers = std::move(layers);
    e.flags = flags;
    return e;
}

// Records "tone0".."tone3" with samples of 100 + i frames, "empty" with none.
LwfBank fourTones() {
    LwfBank b;
    for (int i = 0; i < 4; ++i) {
        LwfData d;
        d.name = "tone" + std::to_string(i);
        // Volume and length differ from record to record, so the result of a lookup tells which
        // one it hit: tone3 has volume 13 and 103 frames.
        d.volume = static_cast<uint8_t>(10 + i);
        d.image = lwfwrite_Tone(440.0 + 110 * i, 100 + i);
        b.data.push_back(d);
    }
    LwfData empty;
    empty.name = "empty";
    b.data.push_back(empty);
    return b;
}

// Holds the one bank a test loads, plays and frees. bytes is a member so that the written image
// outlives load(): samples without the preload flag are fetched at a later lookup or play.
class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok);
        sndtrig_Reset();
        std::memset(&bank, 0, sizeof(bank));
    }
    // The bank goes first, before the file handles and hooks are reset. Several tests have freed
    // it themselves by then, so sndtrig_FreeBank has to accept a bank that is already free.
    void TearDown() override {
        sndtrig_FreeBank(&bank);
        file_ResetHandles();
        core_ResetHooks();
        sndtrig_Reset();
    }
    // A bank that is still loaded makes the loader return 1 without reading, so a test has to free
    // it before loading another, or it would go on with the old entries.
    bool load(const LwfBank& b, LwfHostile hostile = LwfHostile::None) {
        bytes = lwfwrite_Write(b, hostile);
        return sndtrig_LoadBankBytes(bytes.data(), bytes.size(), "test.lwf", &bank) == 1;
    }
    // The voices of one play at the caller's volume 255 and distance units.
    std::vector<SoundVoice> play(const char* name, uint32_t units = 0, uint32_t azimuth = 0) {
        SoundParams p{};
        p.volume = 255;
        p.distance = units << 16;
        p.azimuth = azimuth;
        SoundVoice v[kSoundMaxLayers];
        SoundEntry* e = sndtrig_FindEntry(name, &bank);
        EXPECT_NE(e, nullptr) << name;
        if (!e) return {};
        return std::vector<SoundVoice>(v, v + sndtrig_CollectVoices(e, &p, &bank, v));
    }
    // Which data record each voice of a play sounds.
    int recordOf(const SoundVoice& v) {
        // Compares sample pointers. A voice without a sample would match the first record that is
        // not loaded, so this suits only voices that have one.
        for (uint32_t i = 0; i < bank.dataCount; ++i)
            if (bank.data[i].sample == v.sample) return static_cast<int>(i);
        return -1;
    }

    GlobalHeaps heaps{0x400000, 0x10000, 0x40000};
    SoundBank bank{};
    Bytes bytes;
};

TEST_F(SoundBankTest, LookupsFindByNameIgnoringCaseAndSkipRecordsWithoutASample) {
    LwfBank b = fourTones();
    b.triggers = 3;
    b.entries = {entry("Shot_A", {layer({member(1)})}), entry("shot_b", {})};
    ASSERT_TRUE(load(b));
    EXPECT_EQ(bank.triggerCount, 3u);
    EXPECT_EQ(sndtrig_FindEntry("SHOT_A", &bank), &bank.entries[0]);
    EXPECT_EQ(sndtrig_FindEntry("Shot_B", &bank), &bank.entries[1]);
    EXPECT_EQ(sndtrig_FindEntry("shot_c", &bank), nullptr);
    EXPECT_EQ(sndtrig_FindData("TONE2", &bank), &bank.data[2]);
    EXPECT_EQ(sndtrig_FindData("empty", &bank), nullptr);
    EXPECT_EQ(sndtrig_GetVolume("tone3", &bank), 13);
    EXPECT_EQ(sndtrig_GetVolume("empty", &bank), -1);
    EXPECT_EQ(sndtrig_GetSample("empty", &bank), nullptr);
    const Aud1Sample* s = sndtrig_GetSample("Tone1", &bank);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 101u);
    EXPECT_EQ(s->is16Bit, 1);
    EXPECT_EQ(sndtrig_GetSample("tone1", &bank), s);  // loaded once
}

TEST_F(SoundBankTest, FreeingReturnsEveryBlockAndASecondLoadReadsNothing) {
    LwfBank b = fourTones();
    b.entries = {entry("a", {layer({member(0), member(1)}, 0x46), layer({member(2)})})};
    const uint32_t before = heapBlocks();
    ASSERT_TRUE(load(b));
    EXPECT_TRUE(bank.data[0].loaded && bank.data[1].loaded);  // preloaded by flag 0x40
    EXPECT_FALSE(bank.data[2].loaded);
    // The second load is handed nothing it could read and still succeeds.
    EXPECT_EQ(sndtrig_LoadBankBytes(bytes.data(), 3, "other", &bank), 1);
    EXPECT_EQ(bank.entryCount, 1u);
    sndtrig_FreeSamples(&bank);
    EXPECT_FALSE(bank.data[0].loaded);
    EXPECT_EQ(bank.data[0].sample, nullptr);
    sndtrig_FreeBank(&bank);
    EXPECT_EQ(heapBlocks(), before);
    EXPECT_EQ(sndtrig_FindEntry("a", &bank), nullptr);
    EXPECT_TRUE(load(b));
}

TEST_F(SoundBankTest, EveryHostileVariantFailsTheLoadAndLeavesTheHeapAsItWas) {
    LwfBank b = fourTones();
    b.triggers = 2;
    b.entries = {entry("a", {layer({member(0), member(1)}, 0x46)}), entry("b", {layer({member(2)})})};
    LwfBank separate = b;
    separate.separate = true;
    for (LwfHostile h : kLwfHostileAll) {
        SCOPED_TRACE(lwfwrite_HostileName(h));
        const uint32_t before = heapBlocks();
        const bool names = h == LwfHostile::NamesPastEnd;
        if (h == LwfHostile::SamplePastEnd) {
            // The bank loads; the record whose image lies past the file has no sample.
            ASSERT_TRUE(load(b, h));
            EXPECT_EQ(sndtrig_GetSample("tone0", &bank), nullptr);
            EXPECT_NE(sndtrig_GetSample("tone3", &bank), nullptr);
        } else {
            EXPECT_FALSE(load(names ? separate : b, h));
            EXPECT_EQ(bank.loaded, 0);
            EXPECT_EQ(sndtrig_FindEntry("a", &bank), nullptr);
        }
        // Runs after a refused load too, where it must find nothing left to free. After
        // SamplePastEnd, which does load, it empties the bank for the next round.
        sndtrig_FreeBank(&bank);
        EXPECT_EQ(heapBlocks(), before);
    }
}

TEST_F(SoundBankTest, CountsOverEightAreCutAndOutOfRangeMembersPlayRecordZero) {
    LwfBank b = fourTones();
    // Flag 0x16 plays in order, so the first play takes the member with index 7. The other members
    // name record 3, so a voice of record 0 can come only from the rule for an index out of range.
    std::vector<LwfMember> nine(9, member(3));
    nine[0] = member(7);  // past the 5 records
    std::vector<LwfLayer> layers(9, layer({member(1)}));
    layers[0] = layer(nine, 0x16);
    b.entries = {entry("wide", layers)};
    ASSERT_TRUE(load(b));
    const SoundEntry* e = &bank.entries[0];
    EXPECT_EQ(e->layerCount, 8u);
    EXPECT_EQ(e->layers[0]->memberCount, 8u);
    const std::vector<SoundVoice> v = play("wide");
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(recordOf(v[0]), 0);
    EXPECT_EQ(recordOf(v[1]), 1);
}

TEST_F(SoundBankTest, WithoutDataRecordsMembersHaveNoRecordAndPlayNothing) {
    LwfBank b;
    b.entries = {entry("none", {layer({member(0), member(5)}, 0x16)})};
    ASSERT_TRUE(load(b));
    // The fallback to record 0 needs a record 0. With no records data stays null, and both the
    // collecting and the playing have to cope with that and give no voice.
    EXPECT_EQ(bank.entries[0].layers[0]->members[0]->data, nullptr);
    EXPECT_TRUE(play("none").empty());
    SoundParams p{};
    EXPECT_EQ(sndtrig_PlayEntry(&bank.entries[0], &p, &bank), 0);
}

TEST_F(SoundBankTest, TheTriggerWordChoosesTheLayers) {
    LwfBank b = fourTones();
    // Layer flags and the entry's flags; the trigger word; the records the voices play.
    struct Case {
        // Layer i has record i as its single member, so the list of records is also the list of
        // layers chosen.
        uint32_t flags[3];
        uint32_t entryFlags;
        uint32_t trigger;
        std::vector<int> records;
    };
    // A layer has to share a class with the word: 0x2 and 0x4 do with word 6, 0x0 does not. With
    // entry flag 1 and word 0x22, the layers 0x22 and 0x26 carry bit 0x20 and play, and 0x2 does
    // not; with word 0x2 it is the other way round.
    const Case cases[] = {
        {{0x2, 0x0, 0x4}, 0, 6, {0, 2}},        // the second shares no class
        {{0x2, 0x4, 0x6}, 0, 2, {0, 2}},
        {{0x22, 0x2, 0x26}, 1, 0x22, {0, 2}},   // bit 5 must match
        {{0x22, 0x2, 0x26}, 0, 0x22, {0, 1, 2}},  // unless the entry asks
        {{0x22, 0x2, 0x26}, 1, 0x2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags[0] << " " << c.flags[1] << " " << c.flags[2]
                                        << " entry " << c.entryFlags << " word " << c.trigger);
        b.entries = {entry("e", {layer({member(0)}, c.flags[0] | 0x10), layer({member(1)}, c.flags[1] | 0x10),
                                 layer({member(2)}, c.flags[2] | 0x10)},
                           c.entryFlags)};
        ASSERT_TRUE(load(b));
        sndtrig_SetFlags(c.trigger);
        std::vector<int> got;
        for (const SoundVoice& v : play("e")) got.push_back(recordOf(v));
        EXPECT_EQ(got, c.records);
        sndtrig_FreeBank(&bank);
        sndtrig_SetFlags(6);
    }
}

TEST_F(SoundBankTest, MembersPlayInOrderInARotationOrAtRandom) {
    LwfBank b = fourTones();
    const std::vector<LwfMember> four = {member(0), member(1), member(2), member(3)};
    b.entries = {entry("order", {layer(four, 0x16)}), entry("rotation", {layer(four, 0x86)}),
                 entry("random", {layer(four, 0x06)})};
    struct Case {
        const char* name;
        std::vector<int> records;  // from the first random state
    };
    const Case cases[] = {
        {"order", {0, 1, 2, 3, 0, 1}},
        {"rotation", {3, 0, 1, 2, 0, 3}},  // a random start, the cursor round to it, a new start
    };
    ASSERT_TRUE(load(b));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rotation draws its start at random, so its expected list holds only from the state a
        // reset leaves.
        sndtrig_Reset();
        std::vector<int> got;
        for (size_t i = 0; i < c.records.size(); ++i) {
            const std::vector<SoundVoice> v = play(c.name);
            ASSERT_EQ(v.size(), 1u);
            got.push_back(recordOf(v[0]));
        }
        EXPECT_EQ(got, c.records);
    }
    // A random pick is the first draw of three a voice (the pick, the
    // entry's and the member's pitch spreads).
    sndtrig_Reset();
    std::vector<int> want;
    for (int i = 0; i < 5; ++i) {
        // Times 4 and >> 8 maps a draw of 0 to 255 onto members 0 to 3: a draw of 200 gives 800 >>
        // 8 = 3.
        want.push_back(static_cast<int>((sndtrig_Random() * 4) >> 8));
        sndtrig_Random();
        sndtrig_Random();
    }
    sndtrig_Reset();
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(recordOf(play("random")[0]));
    EXPECT_EQ(got, want);
}

TEST_F(SoundBankTest, RatesMultiplyTheEntryTheMemberAndTheCaller) {
    LwfBank b = fourTones();
    LwfMember m = member(0);
    m.pitchBase = 0x8000;
    m.pitchSpread = 0x10000;
    LwfEntry e = entry("pitched", {layer({m})});
    e.pitchBase = 0x30000;
    e.pitchSpread = 0x20000;
    b.entries = {e};
    ASSERT_TRUE(load(b));
    sndtrig_Reset();
    // A pick is drawn although the layer has one member, so it has to be skipped here, or both
    // spreads would be computed from the wrong draws.
    sndtrig_Random();  // the pick
    const uint32_t r1 = sndtrig_Random(), r2 = sndtrig_Random();
    // All factors are 16.16. With r1 = 128 and r2 = 64 the entry gives 0x30000 + 0x10000, which is
    // 4.0, and the member 0x8000 + 0x4000, which is 0.75. Their product is 3.0, and the caller's
    // 2.0 makes it 6.0, or 0x60000. The type is 64 bits wide because 0x40000 x 0xC000 no longer
    // fits in 32.
    const uint64_t ep = 0x30000 + ((r1 * 0x20000u) >> 8), mp = 0x8000 + ((r2 * 0x10000u) >> 8);
    const uint64_t want = (((ep * mp) >> 16) * 0x20000) >> 16;
    sndtrig_Reset();
    SoundParams p{};
    p.rate = 0x20000;
    p.volume = 255;
    SoundVoice v[kSoundMaxLayers];
    ASSERT_EQ(sndtrig_CollectVoices(&bank.entries[0], &p, &bank, v), 1u);
    EXPECT_EQ(v[0].rate, want);
    // A caller's rate of 0 counts as the sample's own.
    p.rate = 0;
    sndtrig_Reset();
    sndtrig_CollectVoices(&bank.entries[0], &p, &bank, v);
    // The caller's rate was 2.0, so want is the product of entry and member doubled, and halving
    // it is exact.
    EXPECT_EQ(v[0].rate, want / 2);
}

TEST_F(SoundBankTest, LevelsFollowTheLayersDistanceFades) {
    struct Case {
        const char* what;
        uint32_t volume, maximum;
        uint16_t range, fadeIn;
        uint32_t units;
        uint32_t flags;
        int wantVolume, wantEffect, wantAzimuth;
    };
    // At half the range the volume falls to about a quarter (200 gives 49) while the effect stays
    // almost full at 254. With range 0 the distance and the member's 20 do not count: the caller's
    // 255 is used and no effect is sent. Azimuth 64 goes in each time but reaches only the layer
    // with flag 0x1. A range of 40000 fits an unsigned 16-bit number and would be negative as a
    // signed one.
    const Case cases[] = {
        {"range 100 at 50", 200, 255, 100, 0, 50, 0x7, 49, 254, 64},
        {"range 0: the caller's volume", 20, 255, 0, 0, 50, 0x6, 255, 0, 0},
        {"past the range", 200, 255, 100, 0, 100, 0x6, 0, 0, 0},
        {"capped by the maximum", 255, 30, 100, 0, 0, 0x6, 30, 30, 0},
        {"volume and maximum over 255 cap at 255", 300, 1000, 100, 0, 0, 0x6, 254, 255, 0},
        {"a range of 40000 units is heard", 255, 255, 40000, 0, 100, 0x6, 253, 255, 0},
        {"fade-in 20 at 10", 255, 255, 100, 20, 10, 0x6, 51, 255, 0},
        {"fade-in 20 at 0", 255, 255, 100, 20, 0, 0x6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LwfBank b = fourTones();
        b.entries = {entry("e", {layer({member(0, c.volume, c.maximum)}, c.flags, c.range, c.fadeIn)})};
        ASSERT_TRUE(load(b));
        const std::vector<SoundVoice> v = play("e", c.units, 64);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].volume, c.wantVolume);
        EXPECT_EQ(v[0].effect, c.wantEffect);
        EXPECT_EQ(v[0].azimuth, c.wantAzimuth);
        sndtrig_FreeBank(&bank);
    }
}

TEST(SoundDistanceGains, PacksTheVolumeOverTheEffectLevel) {
    struct Case {
        // 64 bits, since a range of 40000 units in 16.16 is 2621440000, above the largest signed
        // 32-bit number.
        int64_t x, range;
        uint32_t a, b, want;
    };
    // The volume stands above the low eight bits and the effect in them. When the volume comes to
    // 0 the whole word is 0, so no effect is sent either, as at 99 of 100. At full level and no
    // distance the volume loses one to rounding (200 gives 199) and the effect does not.
    const Case cases[] = {
        {0, 0x48000, 200, 200, 199u << 8 | 200},
        {50 << 16, 100 << 16, 199, 255, 49u << 8 | 254},
        {100 << 16, 100 << 16, 255, 255, 0},       // at the range
        {-1, -2, 255, 255, 0},                     // past a negative range
        {99 << 16, 100 << 16, 255, 255, 0},        // the volume rounds to 0: nothing
        {0, int64_t{40000} << 16, 255, 255, 254u << 8 | 255},
        {0, 100, 1000, 1000, 254u << 8 | 255},        // levels over 255 count as 255
        {-5, 0, 255, 255, 0},                          // no range
        {INT64_MAX - 1, INT64_MAX, 255, 255, 0},        // no overflow near the top
        {int64_t{1} << 50, int64_t{1} << 51, 255, 255, 63u << 8 | 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " of " << c.range);
        EXPECT_EQ(sndtrig_DistanceGains(c.x, c.range, c.a, c.b), c.want);
    }
}

TEST_F(SoundBankTest, APlayStopsAtTheFirstVoiceWithoutASample) {
    LwfBank b = fourTones();
    // Record 4 has no sample, so the middle layer's voice is collected but cannot sound. The play
    // ends there and does not skip it: it returns 1 although the third layer has a sample.
    b.entries = {entry("e", {layer({member(0)}), layer({member(4)}), layer({member(1)})})};
    ASSERT_TRUE(load(b));
    SoundParams p{};
    p.volume = 255;
    EXPECT_EQ(play("e").size(), 3u);
    EXPECT_EQ(sndtrig_PlayEntry(&bank.entries[0], &p, &bank), 1);
    EXPECT_EQ(sndtrig_PlayEntry(nullptr, &p, &bank), 0);
    EXPECT_EQ(sndtrig_PlayByName("E", &p, &bank), 1);
    EXPECT_EQ(sndtrig_PlayByName("missing", &p, &bank), 0);
    EXPECT_EQ(sndtrig_PlayByName(nullptr, &p, &bank), 0);
}

TEST_F(SoundBankTest, BanksLoadThroughTheFileManagerWithTheirMemoryId) {
    ScratchFolder scratch("sndtrig");
    LwfBank b = fourTones();
    b.entries = {entry("e", {layer({member(2)}, 0x46)})};
    const Bytes file = lwfwrite_Write(b);
    // Written in mixed case and loaded below as bank.lwf, so the file manager has to find it even
    // on a file system that tells the cases apart.
    std::ofstream("Bank.LWF", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    EXPECT_EQ(sndtrig_LoadBankDefault("missing.lwf", &bank), 0);
    ASSERT_EQ(sndtrig_LoadBank("bank.lwf", &bank, 77), 1);
    const Aud1Sample* s = bank.data[2].sample;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 102u);
    const auto* header = reinterpret_cast<const MemBlockHeader*>(reinterpret_cast<const uint8_t*>(s) - kMemHeaderSize);
    EXPECT_EQ(header->id, 77u);
    const Aud1Sample* later = sndtrig_GetSample("tone3", &bank);  // read again from the file
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->length, 103u);
}

TEST_F(SoundBankTest, SeparateFileNamesMustStayInsideTheGameFolder) {
    ScratchFolder scratch("sndtrig");
    SoundSource tone;
    soundwrite_MakeSignal("sine", 120, 1, 22050, 440, 8000, &tone);
    Bytes wav;
    ASSERT_EQ(soundwrite_Write(tone, SoundWriteOptions{}, &wav), "");
    std::ofstream("tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    LwfBank b;
    b.separate = true;
    // Only the first name is accepted. A leading .., an absolute path, a .. further in and an
    // empty name are refused. The last name would end up inside the folder and is refused as well,
    // which shows that a backslash counts as a separator.
    const char* const names[] = {"tone.wav", "../tone.wav", "/tmp/tone.wav", "a/../../tone.wav", "",
                                 "sub\\..\\tone.wav"};
    for (const char* n : names) {
        LwfData d;
        d.name = n[0] ? n : "blank";
        d.fileName = n;
        b.data.push_back(d);
    }
    LwfData longName;
    longName.name = "long";
    longName.fileName = std::string(300, 'x');
    b.data.push_back(longName);
    ASSERT_TRUE(load(b));
    ASSERT_NE(bank.data[0].fileName, nullptr);
    EXPECT_STREQ(bank.data[0].fileName, "tone.wav");
    for (uint32_t i = 1; i < 6; ++i) EXPECT_EQ(bank.data[i].fileName, nullptr) << names[i];
    // A name that is too long is cut, with one byte kept for the terminator, and does not fail the
    // load.
    EXPECT_EQ(std::strlen(bank.data[6].fileName), kSoundFileNameBytes - 1);
    const Aud1Sample* s = sndtrig_GetSample("TONE.WAV", &bank);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->length, 120u);
    EXPECT_EQ(sndtrig_GetSample("../tone.wav", &bank), nullptr);
}

// The banks mklwf wrote for the build, read through the file manager from
// their folder.
class SoundBankFiles : public SoundBankTest {
protected:
    // The banks are opened by bare name, so the process moves into their folder. The old path is
    // kept first, because the current folder belongs to the whole process and later tests need it
    // back.
    void SetUp() override {
        SoundBankTest::SetUp();
        home = std::filesystem::current_path();
        std::filesystem::current_path(fixture_Folder("KESTREL_LWF_FIXTURES", KESTREL_LWF_FIXTURES));
    }
    // Frees the bank before leaving its folder. home is empty if SetUp did not get as far as
    // setting it, and then there is nowhere to go back to.
    void TearDown() override {
        SoundBankTest::TearDown();
        if (!home.empty()) std::filesystem::current_path(home);
    }
    std::filesystem::path home;
};

TEST_F(SoundBankFiles, TheWrittenBanksPlayEachEntryAsTheirListsSay) {
    ASSERT_EQ(sndtrig_LoadBankDefault("embedded.lwf", &bank), 1);
    EXPECT_EQ(bank.entryCount, 7u);
    EXPECT_TRUE(bank.data[2].loaded);  // the preload layer's
    EXPECT_FALSE(bank.data[0].loaded);
    struct Case {
        const char* name;
        int voices;
    };
    const Case cases[] = {{"azimuth", 1}, {"classes", 2}, {"bit5", 1}, {"order", 1},
                          {"preload", 1}, {"rotation", 1}, {"outside", 1}};
    SoundParams p{};
    p.volume = 255;
    for (const Case& c : cases) EXPECT_EQ(sndtrig_PlayByName(c.name, &p, &bank), c.voices) << c.name;
    const std::vector<SoundVoice> v = play("outside");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].sample, bank.data[0].sample);
    EXPECT_EQ(v[0].sample->length, 300u);
    // Without this the next load would return 1 and keep the embedded bank's entries.
    sndtrig_FreeBank(&bank);

    SoundSource tone;
    soundwrite_MakeSignal("sine", 90, 1, 22050, 440, 8000, &tone);
    Bytes wav;
    ASSERT_EQ(soundwrite_Write(tone, SoundWriteOptions{}, &wav), "");
    std::ofstream("tone.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    ASSERT_EQ(sndtrig_LoadBankDefault("separate.lwf", &bank), 1);
    EXPECT_EQ(sndtrig_PlayByName("tone", &p, &bank), 1);
    EXPECT_EQ(sndtrig_PlayByName("escape", &p, &bank), 0);
}

TEST_F(SoundBankFiles, EveryHostileBankFailsToLoadAndKeepsNoBlock) {
    for (LwfHostile h : kLwfHostileAll) {
        if (h == LwfHostile::SamplePastEnd) continue;  // loads; checked in memory
        const std::string name = std::string(lwfwrite_HostileName(h)) + ".lwf";
        SCOPED_TRACE(name);
        // A missing file would fail the load as well and pass for a refusal, so the bank has to be
        // there first.
        ASSERT_TRUE(std::filesystem::exists(name));
        const uint32_t before = heapBlocks();
        EXPECT_EQ(sndtrig_LoadBankDefault(name.c_str(), &bank), 0);
        EXPECT_EQ(bank.loaded, 0);
        EXPECT_EQ(heapBlocks(), before);
    }
}

}  // namespace
