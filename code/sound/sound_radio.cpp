// Radio calls, voices at a point and the dialog lines' hooks.
#include <cstdio>

#include "combat/combat.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/msgline.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "sound/sound_radio.h"

namespace {

constexpr uint32_t kUnitRate = 0x10000;
constexpr uint32_t kDefaultColour = 0xFFFFFFFF;

// The count runs from step 0 after a reset, since that sets lastPlay to 0.
int32_t stepsSincePlay() { return gameloop_FrameCount - sound_Radio.lastPlay; }

void playForPlayer(const SoundEntry* entry) {
    if (player_LocalObject) sound_PlayVoiceAt(entry, &player_LocalObject->pos);
}

}  // namespace

void sound_RestartRadio(const DCB* object) {
    if (!object || object != player_LocalObject) return;
    sound_ResetRadio();
}

void sound_QueueRadio(const DCB* object, const SoundEntry* entry) {
    if (!object || object != player_LocalObject) return;
    SoundRadio& r = sound_Radio;
    // A null entry drains the queue by one call at most, and does nothing while the gap lasts.
    if (!entry) {
        if (r.count == 0 || stepsSincePlay() <= kSoundRadioGapQueued) return;
        const SoundEntry* first = r.queue[0];
        // With 3 waiting, slots 1 and 2 move down to 0 and 1, the count drops to 2 and slot 2 is
        // cleared, so calls play in the order they came.
        for (uint32_t i = 1; i < r.count; ++i) r.queue[i - 1] = r.queue[i];
        r.queue[--r.count] = nullptr;
        if (mp_LocalOutput) playForPlayer(first);
        // The gap restarts even when nothing was heard, since neither missing output nor a refusal
        // by sound_PlayVoiceAt is looked at.
        r.lastPlay = gameloop_FrameCount;
        return;
    }
    // A waiting call makes a new one wait too, whatever the gap, so it cannot overtake. After a
    // play at step 1000, a call at 1186 still queues and one at 1187 plays.
    if (r.count == 0 && stepsSincePlay() > kSoundRadioGapIdle) {
        playForPlayer(entry);
        r.lastPlay = gameloop_FrameCount;
    } else if (r.count < kSoundRadioQueue) {
        r.queue[r.count++] = entry;
    }
}

int32_t sound_PlayVoiceAt(const SoundEntry* entry, const FixVec* pos) {
    if (!mp_LocalOutput || !entry || !pos) return 0;
    // Widened before subtracting, as the difference of two 32-bit coordinates may not fit in 32
    // bits.
    const int64_t dx = int64_t{pos->x} - sound_Listener.pos.x, dy = int64_t{pos->y} - sound_Listener.pos.y,
                  dz = int64_t{pos->z} - sound_Listener.pos.z;
    const int64_t d = sound_FastDistance(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy, dz < 0 ? -dz : dz);
    // The shift drops the 16 fraction bits, so with a range of 50 a distance of 50.9 still plays.
    if ((d >> 16) > int64_t{entry->range}) return 0;
    SoundParams p{};
    p.rate = kUnitRate;
    p.azimuth = sound_AzimuthOf(dx, dy);
    p.volume = sound_DialogueLevel;
    p.distance = d > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d);
    return sndtrig_PlayEntry(const_cast<SoundEntry*>(entry), &p, &sound_GameBank);
}

int32_t sound_PlayDialogLine(int32_t number) {
    if (number == 0) return 0;
    char name[16];
    // 7 gives "dlg007" and 1234 gives "dlg1234"; the longest, "dlg-2147483648", takes 15 bytes
    // with its terminator.
    std::snprintf(name, sizeof(name), "dlg%03i", number);
    return dlg_QueueDialog(name);
}

int32_t sound_DialogVolumeHook(DlgLineParams* line) {
    if (!line || sound_DialogueLevel == 0) return 0;
    line->effect = 0;
    line->rate = kUnitRate;
    // A line volume of 0 counts as full, 255. At a dialogue level of 128 that becomes 255 * 128 >>
    // 8 = 127.
    const uint32_t volume = line->volume == 0 ? 255 : (line->volume > 255 ? 255 : line->volume);
    line->volume = (volume * sound_DialogueLevel) >> 8;
    return 1;
}

void sound_DialogTextHook(const char* text) {
    if (text && text[0]) msg_AddChatLine(text, kDefaultColour);
}
