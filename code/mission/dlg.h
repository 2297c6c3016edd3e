// Mission dialogs: numbered sequences of voice lines, each with an optional
// subtitle, from the mission's dialog file (dlg_layout.h) voiced by its
// voice bank. A dialog asked for by name joins a queue of 16; each game step
// every queued dialog plays its lines one after the other, each after the
// last started voice has ended and the line's own pause has run, its text
// shown through the text hook. On the host each line started is told to
// the clients, which play the same line. Main thread only.
//
// The file is outside input: every offset and count is checked against the
// file's size (in 64 bits) before anything is allocated; a dialog that does
// not fit ends the list there; a bad header or ID table loads nothing, and
// the manager then stays idle.
#pragma once

#include <cstdint>

#include "mission/dlg_layout.h"
#include "sound/sndtrig.h"

// A line's play parameters as the volume hook sees them before the line
// sounds: the rate (16.16), the volume (the bank's default, above 255 when
// it gives none), the effect level and azimuth, and the line's four play
// parameters from the file. The hook answers 0 to mute the line (sound and
// text).
struct DlgLineParams {
    uint32_t rate;
    uint32_t volume;
    uint32_t effect;
    uint32_t azimuth;
    uint32_t play[4];
};
using DlgVolumeHook = int32_t (*)(DlgLineParams* line);
using DlgTextHook = void (*)(const char* text);

constexpr uint32_t kDlgQueueSize = 16;
constexpr uint32_t kDlgRequestedMax = 255;
constexpr uint32_t kDlgStartedMax = 256;
constexpr uint32_t kDlgTimerPausing = 0x80000000;  // a queue timer's pause bit; bits 0-30 the ticks left
constexpr uint32_t kDlgTimerTicks = 0x7FFFFFFF;
constexpr uint32_t kDlgVoiceChannel = 3;
constexpr uint32_t kDlgMissingLineTicks = 12;
constexpr uint32_t kDlgMissingColour = 0xFFFF2222;

// The file's records as the manager keeps them: names terminated, the
// pause in tenths of a second.
struct DlgLine {
    char sound[kDlgNameBytes + 1];
    char textId[kDlgNameBytes + 1];
    uint8_t playByte;
    uint8_t pause;
    uint32_t playWords[kDlgLinePlayWords];
};
// One block "MEMORY DIALOG": this record, its lines after it.
struct DlgDialog {
    char name[kDlgNameBytes + 1];
    uint32_t lineCount;
    DlgLine* lines;
};
// The dialog list in file order, a node ("_DLGPTR") a dialog.
struct DlgNode {
    DlgDialog* dialog;
    DlgNode* next;
};
// A queued dialog: its next line, its timer (ticks of the time base) and
// whether the line's countdown has started (it starts once a frame has been
// drawn after the line began).
struct DlgQueueEntry {
    const DlgDialog* dialog;  // none: a free entry
    uint32_t nextLine;
    uint32_t timer;
    uint32_t started;
};
// A voice started and not yet released: its handle and the voice bank
// record of its sound, by index.
constexpr uint32_t kDlgSoundNameBytes = kDlgNameBytes + 16;  // a client's "<slot><sound>" too
struct DlgStartedVoice {
    VoiceHandle handle;
    uint32_t record;
    char sound[kDlgSoundNameBytes];
};

// Mission lifetime (loaded with the mission's sounds, released when the
// game loop is left): the manager.
constexpr uint32_t kDlgTimeBase = 62;
struct DlgManager {
    uint32_t timeBase = kDlgTimeBase;  // ticks a second
    DlgVolumeHook playHook;
    DlgTextHook textHook;
    uint8_t* idDefs;  // "DlgMgr IDDEFS"
    uint32_t idDefCount;
    DlgNode* dialogs;
    SoundBank bank;
    int32_t bankLoaded;
    DlgQueueEntry queue[kDlgQueueSize];
    uint32_t queueCount;
    char requested[kDlgRequestedMax][kDlgNameBytes + 1];
    uint32_t requestedCount;
    DlgStartedVoice started[kDlgStartedMax];
    uint32_t startedCount;
    // The line being started, or the last one.
    DlgLineParams params;
    const char* text;
    const Aud1Sample* sample;
    VoiceHandle voice;
};
extern DlgManager dlg_Manager;
// Back to the values at program start (the blocks are forgotten, not
// freed).
void dlg_Reset();

// The dialog file and the voice bank (the file's name up to its first '.'
// with "lwf", or "pwf" when there is no such ".lwf"); 1 loaded, 0 when the
// file is missing or its header or ID table is bad, or memory runs out
// (everything loaded then released).
int32_t dlg_LoadDefs(const char* fileName);
// The time base (the sound layer gives 62) and the two hooks.
void dlg_SetFrameRate(uint32_t ticksPerSecond);
void dlg_SetVolumeHook(DlgVolumeHook hook);
void dlg_SetTextHook(DlgTextHook hook);
// The first dialog of that exact name queued: 1, or 0 when the name is
// unknown or 16 are queued. A known name counts as requested either way.
int32_t dlg_QueueDialog(const char* name);
// The queue moved on by one game step; frameDrawn: a frame was drawn since
// the last step. Nothing without a play hook.
void dlg_Update(int32_t frameDrawn);
// Dialog "dlg%03i" of n in the queue; requested and no longer queued.
int32_t dlg_IsLineQueued(int32_t n);
int32_t dlg_IsLineFinished(int32_t n);
// A client's line the host told it of: line index of the named dialog
// played at once, the sound "<n><sound>" first, then the sound itself. A
// name that is no dialog's or an index past its lines plays nothing.
void dlg_PlayLineByName(int32_t n, const char* name, int32_t line);
// The queue and the requested list emptied.
void dlg_ClearQueue();
// The samples of the voices that have ended released (a sample still
// started by another voice stays).
void dlg_ReleaseFinishedSounds();
// The queue emptied, the ID definitions, dialogs and their nodes freed, the
// voice bank unloaded, the manager cleared (no hooks: idle).
void dlg_Unload();
