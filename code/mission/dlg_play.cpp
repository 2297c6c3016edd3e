// A dialog line started: its voice, its duration and its subtitle; and a
// client's line the host told it of.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "mission/dlg_local.h"
#include "runtime/game/msgline.h"
#include "runtime/game/state_runner.h"
#include "runtime/text.h"

namespace {

constexpr uint32_t kUnitRate = 0x10000;
constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kNoEntry = UINT32_MAX;

// The bank record of that name with its sample (loaded on demand) and
// default volume; false when the bank has no such record.
bool findSound(const char* name, const Aud1Sample** sample, int32_t* volume, uint32_t* record) {
    DlgManager& m = dlg_Manager;
    const SoundData* d = sndtrig_FindData(name, &m.bank);
    if (d == nullptr) return false;
    *record = static_cast<uint32_t>(d - m.bank.data);
    *sample = sndtrig_GetSample(name, &m.bank);
    *volume = sndtrig_GetVolume(name, &m.bank);
    return true;
}

// ((n x 62 + k) / k) x 2 ticks with k the rate factor as 44100ths, k in 32
// bits as the sample header gives it; 12 when k is 0.
uint32_t duration(const Aud1Sample* s) {
    if (s == nullptr) return kDlgMissingLineTicks;
    const uint32_t k = ((s->rateFactor >> 14) * kSampleRate) >> 14;
    if (k == 0) return kDlgMissingLineTicks;
    const uint64_t ticks = ((uint64_t{s->length} * dlg_Manager.timeBase + k) / k) * 2;
    return ticks > kDlgTimerTicks ? kDlgTimerTicks : static_cast<uint32_t>(ticks);
}

// The number after the text id's last '_' (not its first character), read
// as a decimal in its field; none without one or for a negative number.
uint32_t textNumber(const char* textId) {
    const char* under = std::strrchr(textId, '_');
    if (under == nullptr || under == textId) return kNoEntry;
    const char* p = under + 1;
    while (*p == ' ') ++p;
    if (*p == '-') return kNoEntry;
    if (*p == '+') ++p;
    uint64_t n = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) && n < kNoEntry; ++p) n = n * 10 + static_cast<uint64_t>(*p - '0');
    return n < kNoEntry ? static_cast<uint32_t>(n) : kNoEntry;
}

const char* subtitle(const DlgLine& line) {
    const TextTable* table = text_MissionTable;
    if (table == nullptr) return nullptr;
    const TextEntry* e = text_Lookup(table, "Mission Dialog", line.sound);
    if (e == nullptr) {
        const uint32_t n = textNumber(line.textId);
        if (n != kNoEntry) e = text_GetEntry(table, n);
    }
    return e != nullptr ? text_EntryText(table, e) : nullptr;
}

void recordVoice(VoiceHandle handle, uint32_t record, const char* sound) {
    DlgManager& m = dlg_Manager;
    // Past the table the voice plays unrecorded; its sample goes with the
    // bank.
    if (m.startedCount >= kDlgStartedMax) return;
    DlgStartedVoice& v = m.started[m.startedCount++];
    v.handle = handle;
    v.record = record;
    std::snprintf(v.sound, sizeof v.sound, "%s", sound);
}

uint8_t byteOf(uint32_t v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

}  // namespace

uint32_t dlg_StartLine(const DlgDialog* dialog, uint32_t index, int32_t clientSlot) {
    DlgManager& m = dlg_Manager;
    const DlgLine& line = dialog->lines[index];
    const Aud1Sample* sample = nullptr;
    int32_t volume = -1;
    uint32_t record = 0;
    char sound[kDlgSoundNameBytes];
    bool found = false;
    if (clientSlot >= 0) {
        std::snprintf(sound, sizeof sound, "%d%s", static_cast<int>(clientSlot), line.sound);
        found = findSound(sound, &sample, &volume, &record);
    }
    if (!found || sample == nullptr) {
        std::snprintf(sound, sizeof sound, "%s", line.sound);
        sample = nullptr;
        findSound(sound, &sample, &volume, &record);
    }
    m.params = DlgLineParams{kUnitRate, static_cast<uint32_t>(volume), 0, 0,
                             {line.playByte, line.playWords[0], line.playWords[1], line.playWords[2]}};
    m.text = nullptr;
    m.sample = sample;
    if (sample == nullptr) {
        char text[64];
        std::snprintf(text, sizeof text, "EX Cannot load audio: %s", line.sound);
        msg_AddMessageLine(text, kDlgMissingColour);
    }
    const uint32_t ticks = duration(sample);
    m.text = subtitle(line);
    m.voice = 0;
    if (m.playHook == nullptr || m.playHook(&m.params) == 0) return ticks;
    if (sample != nullptr && !state_FastForward) {
        m.voice = audio_PlayOnChannel(kDlgVoiceChannel, sample, static_cast<uint8_t>(m.params.azimuth), byteOf(m.params.volume), 0,
                                      m.params.rate);
        recordVoice(m.voice, record, sound);
    }
    if (m.text != nullptr && m.textHook != nullptr) m.textHook(m.text);
    return ticks;
}

void dlg_PlayLineByName(int32_t n, const char* name, int32_t line) {
    const DlgDialog* d = dlg_FindDialog(name);
    if (d == nullptr || line < 0 || static_cast<uint32_t>(line) >= d->lineCount) return;
    dlg_StartLine(d, static_cast<uint32_t>(line), n);
}
