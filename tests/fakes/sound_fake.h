// What the sound fake was asked to do, for the program's tests.
#pragma once

#include <atomic>
#include <cstdint>

struct SoundFakeCalls {
    int init, shutdown, restoreOutput, suspendOutput, musicUpdate;
    std::atomic<uint32_t> fills;
    // When set, called at the start of audio_Shutdown; its result is kept in
    // shutdownProbe (the shell's tests look at the world audio is released in).
    int (*onShutdown)();
    int shutdownProbe;
};
extern SoundFakeCalls sound_FakeCalls;
void sound_ResetFakeCalls();
