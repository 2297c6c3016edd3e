// The game's sound layer against the real mixer: a game bank our writer
// makes, the listener at the origin facing +x, the sight lines and the
// dialog manager as fakes, and the voices read back from the mixer's
// channels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/dlg_fake.h"
#include "fakes/los_fake.h"
#include "mklwf/lwf_write.h"
#include "runtime/core_hooks.h"
#include "runtime/file.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "sound/mixer_local.h"
#include "sound/sndtrig_game.h"
#include "test_samples.h"
#include "testkit/heaps.h"

// A voice as a channel of the mixer holds it.
struct HeardVoice {
    uint32_t channel;
    const Aud1Sample* sample;
    int volume, effect, azimuth;
    uint32_t rate;
    bool loops;
};

inline LwfMember game_Member(uint32_t index, uint32_t volume = 255, uint32_t maximum = 255) {
    LwfMember m;
    m.index = index;
    m.volume = volume;
    m.maximum = maximum;
    return m;
}

inline LwfLayer game_Layer(std::vector<LwfMember> members, uint32_t flags = 0x7, uint16_t range = 100,
                           uint16_t fadeIn = 0) {
    LwfLayer l;
    l.members = std::move(members);
    l.flags = flags;
    l.range = range;
    l.fadeIn = fadeIn;
    return l;
}

inline LwfEntry game_Entry(const char* name, std::vector<LwfLayer> layers, uint32_t range = 100) {
    LwfEntry e;
    e.name = name;
    e.layers = std::move(layers);
    e.range = range;
    return e;
}

inline FixVec game_Units(int32_t x, int32_t y, int32_t z = 0) {
    return FixVec{x * 65536, y * 65536, z * 65536};
}

class SoundGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok);
        sound_ResetAll();
        audio_Init();
        los_ResetFake();
        dlg_ResetFake();
        mp_LocalOutput = 1;
        gameloop_FrameCount = 0;
        game_Paused = 0;
    }
    void TearDown() override {
        sndtrig_FreeBank(&sound_GameBank);
        sndtrig_FreeBank(&sound_SecondBank);
        sound_ResetAll();
        file_ResetHandles();
        core_ResetHooks();
        mp_LocalOutput = 1;
        gameloop_FrameCount = 0;
        game_Paused = 0;
    }
    // Records "tone0".."tone3" and the entries given, as the game bank.
    void load(std::vector<LwfEntry> entries) {
        LwfBank b;
        for (int i = 0; i < 4; ++i) {
            LwfData d;
            d.name = "tone" + std::to_string(i);
            d.image = lwfwrite_Tone(440.0 + 110 * i, 100 + i);
            b.data.push_back(d);
        }
        b.entries = std::move(entries);
        bytes = lwfwrite_Write(b);
        ASSERT_EQ(sndtrig_LoadBankBytes(bytes.data(), bytes.size(), "game.lwf", &sound_GameBank), 1);
        sound_GameBankLoaded = 1;
    }
    const SoundEntry* entry(const char* name) { return sndtrig_FindEntry(name, &sound_GameBank); }
    // The channels that play now, in channel order.
    static std::vector<HeardVoice> heard() {
        std::vector<HeardVoice> out;
        for (uint32_t c = 0; c < kAudioChannels; ++c) {
            const MixChannel& ch = mixer.channels[c];
            if (ch.sample == mixer_SilentSample || ch.sample == nullptr) continue;
            out.push_back(HeardVoice{c, ch.sample, ch.params.volume, ch.params.effect, ch.params.azimuth,
                                     ch.params.rate, ch.followSample == ch.sample});
        }
        return out;
    }

    GlobalHeaps heaps{0x400000, 0x10000, 0x40000};
    std::vector<uint8_t> bytes;
};
