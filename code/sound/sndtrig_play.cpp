// Picking a bank entry's voices: one member a layer, its rate, levels
// and azimuth.
#include "sound/sndtrig_local.h"

namespace {

// Turns one play of an entry into at most one voice a layer. sndtrig_CollectVoices walks the
// layers, lets layerPlays test them against the shared trigger flags, has pickMember choose a
// member, and works out its rate and levels, the levels through sndtrig_DistanceGains. Picks write
// the cursor, rotation start and rotating flag back to the layer, and picks and spreads draw from
// one shared random state, so the order of calls changes later results.
constexpr uint32_t kUnitRate = 0x10000;
constexpr uint32_t kBit5 = 0x20;

// A pick among n, or a spread s, from one draw.
uint32_t pick(uint32_t n) { return (sndtrig_Random() * n) >> 8; }
// The draw is 0..255, so the result stops short of s: a spread of 0x1000 with a draw of 128 adds
// 0x800. A spread of 0 still uses up a draw.
int32_t spread(int32_t s) { return static_cast<int32_t>((int64_t{sndtrig_Random()} * s) >> 8); }

// Bits 16..47 of the signed product.
uint32_t mul16(uint32_t a, uint32_t b) {
    return static_cast<uint32_t>(
        static_cast<uint64_t>(int64_t{static_cast<int32_t>(a)} * int64_t{static_cast<int32_t>(b)}) >> 16);
}

bool layerPlays(const SoundEntry* e, const SoundLayer* l) {
    if (l->memberCount == 0 || (l->flags & sndtrig_TriggerFlags & kLayerClasses) == 0) return false;
    return !(e->flags & kEntryMatchBit5) || ((l->flags ^ sndtrig_TriggerFlags) & kBit5) == 0;
}

uint32_t advance(SoundLayer* l) {
    const uint32_t at = l->cursor < l->memberCount ? l->cursor : 0;
    l->cursor = at + 1 == l->memberCount ? 0 : at + 1;
    return at;
}

// A rotation opens with a random member and leaves the cursor alone; later plays step the cursor
// until it lands on that opening index. With 4 members, cursor 0 and an opening 2, the plays are
// 2, 0, 1, then a new draw.
uint32_t pickMember(SoundLayer* l) {
    if (l->flags & kLayerInOrder) return advance(l);
    if (!(l->flags & kLayerRotation)) return pick(l->memberCount);
    if (!(l->flags & kLayerRotating)) {
        const uint32_t first = pick(l->memberCount);
        l->rotationStart = first;
        l->flags |= kLayerRotating;
        return first;
    }
    const uint32_t at = advance(l);
    if (l->cursor == l->rotationStart) l->flags &= ~kLayerRotating;
    return at;
}

}  // namespace

uint32_t sndtrig_DistanceGains(int64_t x, int64_t range, uint32_t a, uint32_t b) {
    if (x >= range || range <= 0) return 0;
    // Levels are bytes: a larger one would carry into the volume's byte.
    if (a > 255) a = 255;
    if (b > 255) b = 255;
    const uint64_t ux = x < 0 ? 0 : static_cast<uint64_t>(x);
    // x < range here, so the quotient is under 2^16; the wide division only
    // for distances that would overflow the shift.
    const uint64_t ur = static_cast<uint64_t>(range);
    const uint64_t q = ux < (uint64_t{1} << 47) ? (ux << 16) / ur
                                                : static_cast<uint64_t>((static_cast<unsigned __int128>(ux) << 16) / ur);
    // f falls from 0xFFFF at x 0. Volume goes with its square, while effect holds at b for about
    // the near half and then falls in a line: at half range with a and b 255, f is 0x7FFF, volume
    // 63 and effect 254.
    const uint64_t f = 0xFFFF - q;
    uint64_t volume = (f * f * a) >> 32;
    if (volume > b) volume = b;
    if (volume == 0) return 0;
    uint64_t effect = (f * b) >> 15;
    if (effect > b) effect = b;
    return static_cast<uint32_t>(volume << 8 | effect);
}

uint32_t sndtrig_CollectVoices(SoundEntry* entry, const SoundParams* params, SoundBank* bank,
                               SoundVoice voices[kSoundMaxLayers]) {
    uint32_t count = 0;
    const uint32_t callerVolume = params->volume > 255 ? 255 : params->volume;
    const uint32_t callerRate = params->rate ? params->rate : kUnitRate;
    const int64_t distance = params->distance;
    for (uint32_t i = 0; i < entry->layerCount && i < kSoundMaxLayers; ++i) {
        SoundLayer* l = entry->layers[i];
        if (!l || !layerPlays(entry, l)) continue;
        const SoundMember* m = l->members[pickMember(l)];
        if (!m || !m->data) continue;
        sndtrig_LoadDataSample(bank, m->data);
        const uint32_t e = static_cast<uint32_t>(entry->pitchBase) + static_cast<uint32_t>(spread(entry->pitchSpread));
        const uint32_t r = static_cast<uint32_t>(m->pitchBase) + static_cast<uint32_t>(spread(m->pitchSpread));
        SoundVoice* v = &voices[count++];
        v->sample = m->data->sample;
        v->rate = mul16(mul16(e, r), callerRate);
        // Adding 1 makes a caller volume of 255 neutral: 256 * 200 >> 8 is 200.
        uint32_t volume = ((callerVolume + 1) * m->volume) >> 8;
        // Inside fadeIn the distance is measured back from its edge, so the volume grows from 0 at
        // the source: halfway, 255 becomes 63 if the maximum allows it.
        if (l->fadeIn != 0 && (distance >> 16) < l->fadeIn) {
            const int64_t f = int64_t{l->fadeIn} << 16;
            volume = sndtrig_DistanceGains(f - distance, f, volume, m->maximum) >> 8;
        }
        if (l->range != 0) {
            const uint32_t g = sndtrig_DistanceGains(distance, int64_t{l->range} << 16, volume, m->maximum);
            v->volume = static_cast<uint8_t>(g >> 8);
            v->effect = static_cast<uint8_t>(g & 255);
        } else {
            v->volume = static_cast<uint8_t>(callerVolume);
            v->effect = 0;
        }
        v->azimuth = (l->flags & kLayerAzimuth) ? static_cast<uint8_t>(params->azimuth) : 0;
    }
    return count;
}
