// Do-nothing sound and music until the mixer exists; they only count calls.
#include "sound/placeholders.h"

#include "runtime/game/placeholders.h"
#include "sound/audio.h"

std::atomic<int32_t> audio_On{0};
int32_t audio_OutputMode = 0;
SoundPlaceholderCalls sound_PlaceholderCalls;

// Taken by the timer thread around a fill, so a fill never runs twice at once.
static std::atomic<int32_t> s_fillBusy{0};

void sound_ResetPlaceholderCalls() {
    SoundPlaceholderCalls& c = sound_PlaceholderCalls;
    c.init = c.shutdown = c.restoreOutput = c.suspendOutput = c.musicUpdate = 0;
    c.fills.store(0, std::memory_order_relaxed);
    c.onShutdown = nullptr;
    c.shutdownProbe = 0;
    audio_On.store(0, std::memory_order_relaxed);
}

void audio_Init() {
    placeholder_Record("audio_Init(%i)", audio_OutputMode);
    ++sound_PlaceholderCalls.init;
    audio_On.store(1, std::memory_order_release);
}

void audio_Shutdown() {
    placeholder_Record("audio_Shutdown");
    SoundPlaceholderCalls& c = sound_PlaceholderCalls;
    if (c.onShutdown != nullptr) c.shutdownProbe = c.onShutdown();
    ++c.shutdown;
    audio_On.store(0, std::memory_order_release);
}

void audio_DSoundTimerFill() {
    if (audio_On.load(std::memory_order_acquire) == 0) return;
    if (s_fillBusy.exchange(1, std::memory_order_acquire) != 0) return;
    sound_PlaceholderCalls.fills.fetch_add(1, std::memory_order_relaxed);
    s_fillBusy.store(0, std::memory_order_release);
}

void audio_RestoreOutput() { ++sound_PlaceholderCalls.restoreOutput; }
void audio_SuspendOutput() { ++sound_PlaceholderCalls.suspendOutput; }
void music_Update() { ++sound_PlaceholderCalls.musicUpdate; }

void audio_StopAll() { placeholder_Record("audio_StopAll"); }
void music_Close() { placeholder_Record("music_Close"); }
void sound_ResetEmitterVolume() { placeholder_Record("sound_ResetEmitterVolume"); }
void sound_ClearEmitters() { placeholder_Record("sound_ClearEmitters"); }
void sound_StopAndUnload() { placeholder_Record("sound_StopAndUnload"); }
void sound_StopAndUnloadOnExit() { placeholder_Record("sound_StopAndUnloadOnExit"); }
void sound_UpdateEmitters(uint32_t frame) { placeholder_Record("sound_UpdateEmitters(%u)", frame); }
void sound_TickDelayed() { placeholder_Record("sound_TickDelayed"); }
void sound_Play2D(uint32_t entry) { placeholder_Record("sound_Play2D(%u)", entry); }
void sound_StopAllClearVoices() { placeholder_Record("sound_StopAllClearVoices"); }
