// Sound and music as the program's tests watch them: they count and record
// their calls, and a fill runs only while the output is on, never twice at
// once.
#include "fakes/sound_fake.h"

#include "fakes/fake_log.h"
#include "sound/audio.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"
#include "sound/sound_emit.h"

SoundFakeCalls sound_FakeCalls;

// Taken by the timer thread around a fill, so a fill never runs twice at once.
static std::atomic<int32_t> s_fillBusy{0};

void sound_ResetFakeCalls() {
    SoundFakeCalls& c = sound_FakeCalls;
    c.init = c.shutdown = c.restoreOutput = c.suspendOutput = c.musicUpdate = 0;
    c.fills.store(0, std::memory_order_relaxed);
    c.onShutdown = nullptr;
    c.shutdownProbe = 0;
    audio_On.store(0, std::memory_order_relaxed);
}

void audio_Init() {
    fake_Record("audio_Init(%i)", audio_OutputMode);
    ++sound_FakeCalls.init;
    audio_On.store(1, std::memory_order_release);
}

void audio_Shutdown() {
    fake_Record("audio_Shutdown");
    SoundFakeCalls& c = sound_FakeCalls;
    if (c.onShutdown != nullptr) c.shutdownProbe = c.onShutdown();
    ++c.shutdown;
    audio_On.store(0, std::memory_order_release);
}

void audio_DSoundTimerFill() {
    if (audio_On.load(std::memory_order_acquire) == 0) return;
    if (s_fillBusy.exchange(1, std::memory_order_acquire) != 0) return;
    sound_FakeCalls.fills.fetch_add(1, std::memory_order_relaxed);
    s_fillBusy.store(0, std::memory_order_release);
}

void audio_RestoreOutput() { ++sound_FakeCalls.restoreOutput; }
void audio_SuspendOutput() { ++sound_FakeCalls.suspendOutput; }
void music_Update() { ++sound_FakeCalls.musicUpdate; }

void audio_StopAll() { fake_Record("audio_StopAll"); }
void music_Close() { fake_Record("music_Close"); }
// No music bank is ever found.
int32_t music_Open(const char*, const char*, const char*) { return 0; }
void music_SetVolume(int32_t) {}
void music_SetVariable(uint32_t index, int32_t value) {
    fake_Record("music_SetVariable(%u,%i)", index, value);
}
// No sound set is ever found.
int32_t sound_LoadSoundSets(const char*, const char*) { return 0; }
void sound_ResetEmitterVolume() { fake_Record("sound_ResetEmitterVolume"); }
void sound_ClearEmitters() { fake_Record("sound_ClearEmitters"); }
void sound_StopAndUnload() { fake_Record("sound_StopAndUnload"); }
void sound_StopAndUnloadOnExit() { fake_Record("sound_StopAndUnloadOnExit"); }
void sound_UpdateEmitters(uint32_t frame) { fake_Record("sound_UpdateEmitters(%u)", frame); }
void sound_TickDelayed() { fake_Record("sound_TickDelayed"); }
int32_t sound_Play2D(const SoundEntry* entry) {
    fake_Record("sound_Play2D(%s)", entry ? entry->name : "0");
    return 0;
}
void sound_SetListener(int32_t x, int32_t y, int32_t z, BinAngle heading, uint32_t) {
    fake_Record("sound_SetListener(%i,%i,%i,%u)", x, y, z, heading);
}
void sound_StopAllClearVoices() { fake_Record("sound_StopAllClearVoices"); }

int32_t sound_PlayAtObject(const SoundEntry* entry, const FixVec* position, DCB*) {
    fake_Record("sound_PlayAtObject(%s,%i,%i,%i)", entry ? entry->name : "0", position->x, position->y,
                position->z);
    return 0;
}
int32_t sound_StartEmitter(DCB*, const SoundEntry* entry, const FixVec*, uint32_t slot, uint32_t lifetime,
                           uint32_t rate, int32_t volume, const FixVec* velocity) {
    fake_Record("sound_StartEmitter(%s,%u,%u,%u,%i,%s)", entry ? entry->name : "0", slot, lifetime, rate,
                volume, velocity ? "v" : "-");
    return 0;
}
// The entry's own range, as the sound code answers it.
int64_t sound_GetRange(const SoundEntry* entry) { return entry != nullptr ? int64_t{entry->range} << 16 : 0; }
void sound_PlayAtDelayed(const SoundEntry* entry, const FixVec* position, DCB*) {
    fake_Record("sound_PlayAtDelayed(%s,%i,%i,%i)", entry ? entry->name : "0", position->x, position->y,
                position->z);
}
void sound_RemoveObjectEmitters(const DCB*) { fake_Record("sound_RemoveObjectEmitters"); }

// The voice channels the dialog manager plays on: no voice starts, so none
// plays on; and the numbered dialog lines the mission actions ask for.
VoiceHandle audio_PlayOnChannel(uint32_t channel, const Aud1Sample*, uint8_t, uint8_t volume, uint8_t, uint32_t) {
    fake_Record("audio_PlayOnChannel(%u,%u)", channel, volume);
    return 0;
}
VoiceHandle audio_CheckHandle(VoiceHandle) { return 0; }
VoiceHandle audio_StopChannel(VoiceHandle) { return 0; }
VoiceHandle audio_UpdateChannel(VoiceHandle, uint8_t, uint8_t, uint8_t, uint32_t) { return 0; }
int32_t sound_PlayDialogLine(int32_t number) {
    fake_Record("sound_PlayDialogLine(%i)", number);
    return 0;
}
