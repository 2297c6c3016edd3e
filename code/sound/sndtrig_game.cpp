// The mission's banks and named sounds: loaded and resolved at mission load,
// their voices stopped and samples released at a restart and at the end.
#include <cstring>

#include "mission/dlg.h"
#include "mission/mission.h"
#include "runtime/file.h"
#include "runtime/file_extension.h"
#include "sound/sndtrig_game.h"
#include "sound/sound_emit.h"
#include "sound/sound_radio.h"

namespace {

constexpr uint32_t kDialogNameBytes = 260;

void loadDialogFile() {
    char name[kDialogNameBytes];
    // strncpy writes no terminator when the name fills the space, so the next line sets the last
    // byte; a name over 259 characters is cut to 259.
    std::strncpy(name, mission_Name, sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
    if (!name[0] || !file_SetExtension(name, sizeof(name), "dbf") || !file_Exists(name)) return;
    // A file the dialog manager refuses leaves it without hooks: idle.
    if (!dlg_LoadDefs(name)) return;
    dlg_SetFrameRate(kSoundStepsPerSecond);
    dlg_SetVolumeHook(sound_DialogVolumeHook);
    dlg_SetTextHook(sound_DialogTextHook);
}

// Queue and voices go first, so nothing is still playing when the sample memory is freed. Only
// samples are freed: both banks keep their records and stay marked loaded, so the pointers in
// sound_Entries still hold and a sample can be loaded again on demand.
void stopAndRelease() {
    dlg_ClearQueue();
    audio_StopAll();
    sound_ClearEmitters();
    dlg_ReleaseFinishedSounds();
    sndtrig_FreeSamples(&sound_GameBank);
    sndtrig_FreeSamples(&sound_SecondBank);
}

}  // namespace

int32_t sound_LoadSoundSets(const char* gameBank, const char* secondBank) {
    sound_SpeedOfSound = kSoundSpeedOfSound;
    sound_EmitterLastUpdate = 0;
    sound_Listener.stored = 0;
    sound_Listener.lastStep = 0;
    sound_GameBankLoaded = gameBank ? sndtrig_LoadBankDefault(gameBank, &sound_GameBank) : 0;
    // The second bank is optional: a null name or an absent file just leaves its flag at 0.
    sound_SecondBankLoaded =
        secondBank && file_Exists(secondBank) ? sndtrig_LoadBankDefault(secondBank, &sound_SecondBank) : 0;
    loadDialogFile();
    // This has to follow the game bank's load, because each slot receives a pointer into that
    // bank's entry array.
    for (const SoundNamedSlot& n : sound_NamedSlots)
        sound_Entries[n.slot] = sndtrig_FindEntry(n.name, &sound_GameBank);
    sound_ResetRadio();
    std::memset(sound_Delayed, 0, sizeof(sound_Delayed));
    return 0;
}

void sound_StopAllClearVoices() {
    audio_StopAll();
    for (SoundEmitterVoice& v : sound_EmitterVoices) v = SoundEmitterVoice{};
}

void sound_StopAndUnload() { stopAndRelease(); }

void sound_StopAndUnloadOnExit() {
    stopAndRelease();
    dlg_Unload();
}
