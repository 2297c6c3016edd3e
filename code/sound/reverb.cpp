/*
 * Fills the reverb presets from built-in values and a text file, and runs the delay itself one
 * frame at a time. audio_ReverbInit sets the defaults, loads the file and hands it to
 * reverb_ParseDef, which moves one DefReader through the text; the readers it calls advance the
 * position and return false with a message in error. The mixer's state holds the presets and the
 * ring that reverb_MixFrame reads and writes.
 */
#include "sound/reverb.h"

#include <cstdio>

#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/core_hooks.h"
#include "sound/mixer_local.h"

namespace {

constexpr uint32_t kLineLimit = 159;
constexpr uint32_t kNumberLeadLimit = 80;
constexpr uint32_t kNumberDigits = 10;
constexpr uint32_t kFramesPerDelayUnit = 22;

// The text need not end in a zero, so reads are bounded by size; def_AtLineEnd leaves that check
// to its caller.
struct DefReader {
    const uint8_t* text;
    size_t size;
    size_t pos;
};

bool def_AtLineEnd(const DefReader& r, size_t at) { return r.text[at] == '\r' || r.text[at] == '\n'; }

// Line ends before at, CR LF counting once, plus 1.
uint32_t def_LineNumber(const DefReader& r, size_t at) {
    uint32_t line = 1;
    for (size_t i = 0; i < at && i < r.size; ++i) {
        if (r.text[i] == '\n' && i > 0 && r.text[i - 1] == '\r') continue;
        if (def_AtLineEnd(r, i)) ++line;
    }
    return line;
}

void def_LineError(const DefReader& r, char (&error)[kReverbErrorSize]) {
    std::snprintf(error, sizeof error, "REVERB: Error L - Line #%04u in 12345678.123\r\n",
                  def_LineNumber(r, r.pos));
}

// Past the current line's end; false when it is not within the limit.
bool def_NextLine(DefReader& r) {
    for (size_t n = 0; n < kLineLimit && r.pos < r.size; ++n, ++r.pos) {
        if (!def_AtLineEnd(r, r.pos)) continue;
        const bool cr = r.text[r.pos] == '\r';
        ++r.pos;
        if (cr && r.pos < r.size && r.text[r.pos] == '\n') ++r.pos;
        return true;
    }
    return false;
}

// To the first character of the next line worth reading; false (with the
// error) when a line end is missing or the text ends first.
bool def_NextContentLine(DefReader& r, char (&error)[kReverbErrorSize]) {
    for (;;) {
        // Leaving the current line first drops whatever follows the numbers already read there.
        if (!def_NextLine(r)) {
            def_LineError(r, error);
            return false;
        }
        while (r.pos < r.size && r.text[r.pos] <= ' ') ++r.pos;
        // Running out of text is an error, so a file with fewer than 20 presets needs its "<"
        // line.
        if (r.pos >= r.size) {
            def_LineError(r, error);
            return false;
        }
        if (r.text[r.pos] != ';' && r.text[r.pos] != '>') return true;
    }
}

uint32_t def_DigitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

bool def_ReadNumber(DefReader& r, uint32_t& value, char (&error)[kReverbErrorSize]) {
    for (uint32_t n = 0; n < kNumberLeadLimit && r.pos < r.size; ++n) {
        const uint8_t c = r.text[r.pos];
        if (c != ' ' && c != '\t' && c != ',') break;
        ++r.pos;
    }
    const uint8_t first = r.pos < r.size ? r.text[r.pos] : 0;
    // Hexadecimal too must begin with a decimal digit: FFH is refused, 0FFH is 255. The end of the
    // text arrives here as 0 and is shown as "!".
    if (first != '-' && (first < '0' || first > '9')) {
        const char shown = first < ' ' || first >= 127 ? '!' : static_cast<char>(first);
        std::snprintf(error, sizeof error, "REVERB: \"%c\" Bad Number - Line #%04u\r\n", shown,
                      def_LineNumber(r, r.pos));
        return false;
    }
    const bool negative = first == '-';
    if (negative) ++r.pos;
    // The base is known only from the character after the digits, so the run is found first and
    // converted second. Digits past the tenth are stepped over without counting.
    size_t end = r.pos;
    while (end < r.size && def_DigitValue(r.text[end]) < 16) ++end;
    const bool hex = end < r.size && (r.text[end] == 'H' || r.text[end] == 'h');
    const uint32_t base = hex ? 16 : 10;
    uint32_t v = 0;
    for (size_t i = r.pos; i < end && i - r.pos < kNumberDigits; ++i)
        v = v * base + def_DigitValue(r.text[i]);
    r.pos = hex ? end + 1 : end;
    value = negative ? 0u - v : v;
    return true;
}

int16_t def_Gain(uint32_t number) {
    const uint32_t b = number & 0xFF;
    // 64 gives 0x4040 = 16448; from 128 up the result is negative, 0x8080 = -32640, and inverts
    // the phase.
    return static_cast<int16_t>(static_cast<uint16_t>(b << 8 | b));
}

bool def_ReadPair(DefReader& r, int16_t& left, int16_t& right, char (&error)[kReverbErrorSize]) {
    uint32_t a = 0, b = 0;
    if (!def_NextContentLine(r, error) || !def_ReadNumber(r, a, error) || !def_ReadNumber(r, b, error))
        return false;
    left = def_Gain(a);
    right = def_Gain(b);
    return true;
}

bool def_ReadDelay(DefReader& r, uint32_t& offset, char (&error)[kReverbErrorSize]) {
    uint32_t n = 0;
    if (!def_NextContentLine(r, error) || !def_ReadNumber(r, n, error)) return false;
    // 128 units give minus 2816, which the ring's mask turns into 1280 at t = 0, the slot 2816
    // frames back.
    offset = 0u - n * kFramesPerDelayUnit;
    return true;
}

}  // namespace

void reverb_SetDefaults(ReverbPreset* presets) {
    for (uint32_t i = 0; i < kReverbPresets; ++i) {
        // The values go by field order, where the second tap's offset (2816 frames) comes before
        // the first's (3960). Input gains of 0 let nothing into the ring.
        presets[i] = ReverbPreset{
            8192, 8192, 4096, 6144, 0u - 128 * kFramesPerDelayUnit, 0u - 180 * kFramesPerDelayUnit, 0, 0};
    }
}

bool reverb_ParseDef(const char* text, size_t size, ReverbPreset* presets, char (&error)[kReverbErrorSize]) {
    error[0] = '\0';
    DefReader r{reinterpret_cast<const uint8_t*>(text), size, 0};
    for (uint32_t i = 0; i < kReverbPresets; ++i) {
        if (!def_NextContentLine(r, error)) return false;
        if (r.text[r.pos] == '<') return true;
        // The first line of a preset was reached already: read it in place.
        uint32_t a = 0, b = 0;
        if (!def_ReadNumber(r, a, error) || !def_ReadNumber(r, b, error)) return false;
        // Worked on as a copy and stored after all five lines, so an error leaves this preset as
        // it was and earlier ones as read.
        ReverbPreset p = presets[i];
        p.inputGainLeft = def_Gain(a);
        p.inputGainRight = def_Gain(b);
        if (!def_ReadDelay(r, p.firstOffset, error) ||
            !def_ReadPair(r, p.secondGainLeft, p.secondGainRight, error) ||
            !def_ReadDelay(r, p.secondOffset, error) ||
            !def_ReadPair(r, p.firstGainLeft, p.firstGainRight, error))
            return false;
        presets[i] = p;
    }
    return true;
}

void* audio_LoadReverbFile(const char* fileName, uint32_t* size) {
    *size = 0;
    if (file_ExistsOnDisk(fileName) != 1) return nullptr;
    // The loose file is the one wanted, also while a pack is mounted.
    const int32_t looseFirst = file_SetLooseFirst(1);
    void* block = nullptr;
    const int32_t length = file_RawLoaderEx(fileName, nullptr);
    if (length >= 0) block = mem_GetMemEx(static_cast<uint32_t>(length), 16, 0, "Reverb");
    if (block != nullptr) {
        const int32_t loaded = file_RawLoaderEx(fileName, block, length);
        *size = static_cast<uint32_t>(loaded >= 0 && loaded < length ? loaded : length);
    }
    // Reached on every path since the switch, so the previous setting comes back even when no
    // block was had.
    file_SetLooseFirst(looseFirst);
    return block;
}

void audio_ReverbInit() {
    reverb_SetDefaults(mixer.presets);
    uint32_t size = 0;
    void* text = audio_LoadReverbFile("reverb.def", &size);
    if (text == nullptr) return;
    char error[kReverbErrorSize];
    const bool ok = reverb_ParseDef(static_cast<const char*>(text), size, mixer.presets, error);
    mem_FreeMem(text);
    if (!ok) core_ProgramError(error);
}

void reverb_MixFrame(const ReverbPreset& preset, uint32_t t, int16_t send, int16_t& left, int16_t& right) {
    // A mask works only while the ring size is a power of two. Delays beyond the ring wrap: 4400
    // frames act as 304.
    constexpr uint32_t kMask = kReverbRingFrames - 1;
    const int16_t inLeft = static_cast<int16_t>((send * preset.inputGainLeft) >> 16);
    const int16_t inRight = static_cast<int16_t>((send * preset.inputGainRight) >> 16);
    const int16_t* a = mixer.reverbRing[(t + preset.firstOffset) & kMask];
    const int16_t* b = mixer.reverbRing[(t + preset.secondOffset) & kMask];
    // Each doubled tap wraps in 16 bits; their sum saturates.
    const auto tap = [](int16_t x, int16_t gain) {
        return static_cast<int16_t>(static_cast<uint16_t>(((x * gain) >> 16) * 2));
    };
    const int16_t yLeft = mix_Sat(tap(a[0], preset.firstGainLeft) + tap(b[0], preset.secondGainLeft));
    const int16_t yRight = mix_Sat(tap(a[1], preset.firstGainRight) + tap(b[1], preset.secondGainRight));
    // Crossed: what the right taps gave goes into the left ring, so an echo changes sides on each
    // pass.
    const int16_t wLeft = mix_Sat(yRight + inLeft);
    const int16_t wRight = mix_Sat(yLeft + inRight);
    // Written after both taps are read: with a delay of 0 or 4096 they get the frame of a whole
    // ring ago.
    int16_t* out = mixer.reverbRing[t & kMask];
    out[0] = wLeft;
    out[1] = wRight;
    left = mix_Sat(left + wLeft);
    right = mix_Sat(right + wRight);
}
