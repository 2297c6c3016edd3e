// Spoken sounds: the local player's radio and voice calls spaced out through
// a short queue, voices played at a point at the dialogue level without
// sight lines, and the mission's numbered dialog lines through the dialog
// manager and its two hooks.
#pragma once

#include <cstdint>

#include "mission/dlg.h"
#include "runtime/math_fixed.h"
#include "sound/sndtrig.h"

struct DCB;

constexpr uint32_t kSoundRadioQueue = 8;
constexpr int32_t kSoundRadioGapIdle = 186;   // steps after a play before a call plays at once
constexpr int32_t kSoundRadioGapQueued = 124;  // steps after a play before the next queued one

// Mission lifetime: the step of the last radio play and the queue.
struct SoundRadio {
    int32_t lastPlay;
    uint32_t count;
    const SoundEntry* queue[kSoundRadioQueue];
};
extern SoundRadio sound_Radio;
void sound_ResetRadio();

// For the local player only (other objects are ignored): a call plays at
// once when the queue is empty and the last play is over 186 steps ago,
// else it joins the queue (dropped when 8 wait). A null entry is the
// player's per-step call: the first queued one plays once the last play
// is over 124 steps ago (without local output it is only taken off).
void sound_QueueRadio(const DCB* object, const SoundEntry* entry);
// The player starts: the last play at step 0 and the queue empty.
void sound_RestartRadio(const DCB* object);
// Within the entry's range by the fast distance, at the dialogue level.
int32_t sound_PlayVoiceAt(const SoundEntry* entry, const FixVec* pos);
// Queues "dlg%03i" of number; 0 for 0.
int32_t sound_PlayDialogLine(int32_t number);
int32_t sound_DialogVolumeHook(DlgLineParams* line);
void sound_DialogTextHook(const char* text);
