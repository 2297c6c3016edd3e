// Music banks and scripts written for the music tests, and the newest block
// the stream queued on a music channel.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/plat_audio.h"
#include "sound/audio.h"
#include "sound/mixer_local.h"
#include "sound/output.h"

inline void music_WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A script with no routine and no function: it loads, and its runs do nothing.
inline std::vector<uint8_t> music_IdleScript() {
    std::vector<uint8_t> s = {'S', 'C', 'R', '0'};
    for (uint32_t w : {0u, 0u, 28u, 0u, 28u, 28u}) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return s;
}

// The last sample queued on channel (or playing, when none waits).
inline MixQueueEntry music_NewestBlock(uint32_t channel) {
    const MixChannel& c = mixer.channels[channel];
    if (c.queueRead == c.queueWrite) return MixQueueEntry{c.sample, c.params};
    return c.queue[(c.queueWrite - 1) & (kMixQueueSlots - 1)];
}

inline const int16_t* music_Samples16(const Aud1Sample* s) {
    return reinterpret_cast<const int16_t*>(reinterpret_cast<const uint8_t*>(s) + sizeof(Aud1Sample));
}
inline const int8_t* music_Samples8(const Aud1Sample* s) {
    return reinterpret_cast<const int8_t*>(s) + sizeof(Aud1Sample);
}

// Every sound word as at program start, and the audio on with its output on
// the virtual clock; the end puts the program's output back.
inline void music_StartTestAudio() {
    sound_Reset();
    plat_AudioClockReset();
    audio_SetOutputBackend(plat_AudioClockBackend());
    audio_Init();
}
inline void music_EndTestAudio() {
    sound_Reset();
    audio_SetOutputBackend(nullptr);
}
