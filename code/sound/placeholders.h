// What the sound placeholders were asked to do, for the shell's tests. Goes
// away with the placeholders.
#pragma once

#include <atomic>
#include <cstdint>

struct SoundPlaceholderCalls {
    int init, shutdown, restoreOutput, suspendOutput, musicUpdate;
    std::atomic<uint32_t> fills;
    // When set, called at the start of audio_Shutdown; its result is kept in
    // shutdownProbe (the shell's tests look at the world audio is released in).
    int (*onShutdown)();
    int shutdownProbe;
};
extern SoundPlaceholderCalls sound_PlaceholderCalls;
void sound_ResetPlaceholderCalls();
