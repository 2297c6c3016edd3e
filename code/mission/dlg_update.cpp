// The dialog queue's game step (on its own, so that a fake can record it).
#include "mission/dlg_local.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"

namespace {

// While a cinematic is skipped the line playing fades out a step at a time.
void fadeForSkip() {
    DlgManager& m = dlg_Manager;
    if (m.params.volume >= 1) {
        const uint8_t volume = static_cast<uint8_t>(m.params.volume > 255 ? 255 : m.params.volume);
        audio_UpdateChannel(m.voice, static_cast<uint8_t>(m.params.azimuth), volume, 0, m.params.rate);
        --m.params.volume;
    } else {
        audio_StopChannel(m.voice);
    }
}

// One queue entry's step; false when it was removed (the same position
// then holds the next entry).
bool stepEntry(uint32_t index, int32_t frameDrawn) {
    DlgManager& m = dlg_Manager;
    DlgQueueEntry& e = m.queue[index];
    const uint32_t lines = e.dialog->lineCount;
    // The line's duration or pause counts down once a frame has been drawn
    // since the line began.
    if (e.timer & kDlgTimerTicks) {
        if (e.started)
            --e.timer;
        else if (frameDrawn || state_FastForward)
            e.started = 1;
        return true;
    }
    const bool pausing = (e.timer & kDlgTimerPausing) != 0;
    // A finished line waits for the voice started last, whoever started it.
    if (!pausing && m.startedCount > 0 && audio_CheckHandle(m.started[m.startedCount - 1].handle) != 0) return true;
    if (e.started && !pausing && e.nextLine < lines) {
        e.timer = kDlgTimerPausing + e.dialog->lines[e.nextLine].pause * m.timeBase / 10;
        if (e.timer & kDlgTimerTicks) return true;
    }
    if (e.nextLine < lines) {
        const uint32_t ticks = dlg_StartLine(e.dialog, e.nextLine, -1);
        if (mp_IsHost) server_SendDialogLine(e.dialog->name, static_cast<int32_t>(e.nextLine));
        ++e.nextLine;
        e.timer = ticks;
        e.started = 0;
        return true;
    }
    if (e.timer != 0) return true;
    dlg_RemoveFromQueue(index);
    return false;
}

}  // namespace

void dlg_Update(int32_t frameDrawn) {
    DlgManager& m = dlg_Manager;
    if (m.playHook == nullptr) return;
    if (state_FastForward) fadeForSkip();
    for (uint32_t i = 0; i < kDlgQueueSize;) {
        if (m.queue[i].dialog == nullptr || stepEntry(i, frameDrawn)) ++i;
    }
    dlg_ReleaseFinishedSounds();
}
