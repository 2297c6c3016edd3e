// Looping emitters: records refreshed by their owners, weighed every update
// by distance and sight lines, the 6 loudest on the emitter voices.
#include <cmath>
#include <utility>

#include "combat/combat.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "sound/sndtrig_local.h"
#include "sound/sound_emit.h"

namespace {

// Keeps a table of looping sounds and decides at each update which are heard. Owners call
// sound_SetEmitter to write one record a layer and mark it refreshed; sound_UpdateEmitters
// consumes that mark, ages or frees records that were not refreshed, and weighs the others. The
// loudest are matched by key with sound_EmitterVoices, so a loop that stays chosen is updated in
// place, and channels start or stop only when the choice changes. Owners are held by reference and
// resolved again at each update.
constexpr uint32_t kUnitRate = 0x10000;

struct Candidate {
    SoundEmitter* record;
    uint32_t volume;
    uint32_t effect;
    const Aud1Sample* sample;
    uint64_t key;
    uint8_t azimuth;
    uint32_t rate;
    bool playing;
};

// Compares the object alone, so removal clears its records whatever generation they carry.
bool sameOwner(const SoundEmitter& e, const DCB* owner) { return e.entry && e.owner.object == owner; }

// Generation 2, block index 4, slot 1 and layer 3 give 0x0000000200050103. With the generation in
// it, a voice is not carried over to a record of the same block under another generation.
uint64_t keyOf(const SoundEmitter& e) {
    const uint32_t index = static_cast<uint32_t>(dcb_GetIndex(e.owner.object) + 1);
    return uint64_t{e.owner.generation} << 32 | index << 16 | uint32_t{e.slot} << 8 | e.layer;
}

void removeSlot(const DCB* owner, uint32_t slot) {
    for (SoundEmitter& e : sound_Emitters)
        if (sameOwner(e, owner) && e.slot == slot) e = SoundEmitter{};
}

int64_t absDiff(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - b;
    return d < 0 ? -d : d;
}

// The record's levels as heard now: 0 volume for silence.
uint32_t weigh(SoundEmitter* e, const SoundLayer* layer, const SoundMember* member) {
    if (e->rate == 0 || e->volume == 0) return 0;
    const int64_t range = int64_t{layer->range} << 16;
    const int64_t fade = int64_t{layer->fadeIn} << 16;
    const int64_t dx = absDiff(e->pos.x, sound_Listener.pos.x), dy = absDiff(e->pos.y, sound_Listener.pos.y),
                  dz = absDiff(e->pos.z, sound_Listener.pos.z);
    if (dx > range || dy > range || dz > range) return 0;
    const double fx = static_cast<double>(dx), fy = static_cast<double>(dy), fz = static_cast<double>(dz);
    const int64_t d = static_cast<int64_t>(std::sqrt(fx * fx + fy * fy + fz * fz) + 0.5);
    if (d > range) return 0;
    const int64_t heard = sound_OccludedDistance(d, &e->pos, dcb_Resolve(e->owner));
    // A volume of 0xFFFF gives 255; below 0x100 this is 0 and the record is silent.
    const uint32_t v = e->volume >> 8;
    const uint32_t a = (member->volume * v) >> 8, b = (member->maximum * v) >> 8;
    // Inside fade the level climbs towards its edge; beyond, it falls to nothing at range. With
    // fade 10 and range 50, heard distances of 5 and 30 both come to half of their span. The gains
    // depend only on the ratio, so whole units can be passed.
    uint32_t g;
    if (fade != 0 && heard < fade)
        g = sndtrig_DistanceGains((fade - heard) >> 16, fade >> 16, a, b);
    else if (fade != 0)
        g = sndtrig_DistanceGains((heard - fade) >> 16, (range - fade) >> 16, a, b);
    else if (range != 0)
        g = sndtrig_DistanceGains(heard >> 16, range >> 16, a, b);
    else
        return 0;
    const uint32_t effect = ((g & 255) * sound_EmitterScale) >> 8;
    const uint32_t volume = ((g >> 8) * sound_EmitterScale) >> 8;
    return volume == 0 ? 0 : volume << 8 | effect;
}

}  // namespace

int32_t sound_SetEmitter(const SoundEmitterArgs* args) {
    if (!mp_LocalOutput || !args || !args->owner || !args->entry || !args->pos) return 0;
    // Only the low 16 bits count: -1 becomes 0xFFFF, full volume.
    const uint16_t volume = static_cast<uint16_t>(args->volume);
    if (volume == 0 || args->rate == 0) {
        removeSlot(args->owner, args->slot);
        return 1;
    }
    const DcbRef owner = dcb_MakeRef(args->owner);
    const SoundEntry* entry = args->entry;
    for (uint32_t i = 0; i < entry->layerCount && i < kSoundMaxLayers; ++i) {
        SoundEmitter* record = nullptr;
        SoundEmitter* free = nullptr;
        for (SoundEmitter& e : sound_Emitters) {
            if (sameOwner(e, args->owner) && e.owner.generation == owner.generation && e.slot == args->slot &&
                e.layer == i) {
                record = &e;
                break;
            }
            // Remembered, not taken yet: a matching record may follow further on, and using the
            // gap at once would make a duplicate.
            if (!e.entry && !free) free = &e;
        }
        if (!record) record = free;
        // A full table ends the work here; layers already written stay, and the result is still 1.
        if (!record) break;
        record->entry = entry;
        record->owner = owner;
        record->layer = static_cast<uint8_t>(i);
        record->pos = *args->pos;
        record->velocity = args->velocity ? *args->velocity : FixVec{0, 0, 0};
        // Slots must stay below 256: the record keeps 8 bits, while the search compares the whole
        // argument.
        record->slot = static_cast<uint8_t>(args->slot);
        record->flags |= kEmitterRefreshed;
        record->rate = args->rate;
        record->volume = volume;
        record->lifetime = static_cast<uint16_t>(args->lifetime > 0xFFFF ? 0xFFFF : args->lifetime);
    }
    return 1;
}

int32_t sound_StartEmitter(DCB* owner, const SoundEntry* entry, const FixVec* pos, uint32_t slot,
                           uint32_t lifetime, uint32_t rate, int32_t volume, const FixVec* velocity) {
    const SoundEmitterArgs args{owner, entry, pos, slot, lifetime, rate, volume, velocity};
    return sound_SetEmitter(&args);
}

int32_t sound_SetObjectEmitter(DCB* object, uint32_t slot, uint32_t rate) {
    if (!object) return 0;
    const SoundEntry* entry = object->soundId != 0 && object->def ? object->def->emitterSound : nullptr;
    if (!entry) {
        sound_RemoveObjectEmitters(object);
        return 0;
    }
    // A rate of 0 ends up removing this slot only, whereas the branch above clears every slot of
    // the object.
    return sound_StartEmitter(object, entry, &object->pos, slot, 10, rate, -1, nullptr);
}

void sound_RemoveObjectEmitters(const DCB* object) {
    if (!object) return;
    for (SoundEmitter& e : sound_Emitters)
        if (sameOwner(e, object)) e = SoundEmitter{};
}

void sound_ClearEmitters() {
    for (SoundEmitterVoice& v : sound_EmitterVoices) {
        // Stopped before the voice is wiped, since the handle is needed to stop the loop.
        if (v.handle) audio_StopChannel(v.handle);
        v = SoundEmitterVoice{};
    }
    for (SoundEmitter& e : sound_Emitters) e = SoundEmitter{};
}

void sound_ResetEmitterVolume() { sound_EmitterScale = 255; }

void sound_UpdateEmitters(uint32_t frame) {
    const uint32_t elapsed = frame - sound_EmitterLastUpdate;
    sound_EmitterLastUpdate = frame;
    Candidate kept[kSoundEmitterCandidates];
    uint32_t count = 0;
    for (SoundEmitter& e : sound_Emitters) {
        // Records past the cap are not looked at this time and keep their mark and lifetime.
        if (count >= kSoundEmitterCandidates) break;
        if (!e.entry) continue;
        // A pause frees the records, so owners must set them again afterwards.
        if (game_Paused || !dcb_Resolve(e.owner)) {
            e = SoundEmitter{};
            continue;
        }
        // A record that was not refreshed is marked again while it has lifetime left. With
        // lifetime 10 and 4 steps an update it goes to 6, 2 and 0, is still weighed at 0, and is
        // freed the update after.
        if (!(e.flags & kEmitterRefreshed) && e.lifetime != 0) {
            e.flags |= kEmitterRefreshed;
            e.lifetime = static_cast<uint16_t>(elapsed >= e.lifetime ? 0 : e.lifetime - elapsed);
        }
        const SoundLayer* layer = e.layer < e.entry->layerCount ? e.entry->layers[e.layer] : nullptr;
        // Emitters use the first member without a pick, so cursors and the random state stay put.
        const SoundMember* member = layer && layer->memberCount ? layer->members[0] : nullptr;
        if (!member || !member->data) continue;
        if (!member->data->loaded) sndtrig_LoadDataSample(&sound_GameBank, member->data);
        const Aud1Sample* sample = member->data->sample;
        if (!sample) continue;
        if (!(e.flags & kEmitterRefreshed)) {
            e = SoundEmitter{};
            continue;
        }
        const uint32_t g = weigh(&e, layer, member);
        e.flags &= static_cast<uint8_t>(~kEmitterRefreshed);
        // An unheard record takes no candidate place but stays in the table, so it can be heard
        // again if its owner keeps refreshing it.
        if (g == 0) continue;
        kept[count++] = Candidate{&e, g >> 8, g & 255, sample, 0, 0, 0, false};
    }
    // The 6 loudest; equal volumes keep their table order.
    const uint32_t voices = count < kSoundEmitterVoices ? count : kSoundEmitterVoices;
    // Only the first 6 places are sorted out; with 6 or fewer candidates each gets a voice and
    // their order does not matter.
    if (count > kSoundEmitterVoices) {
        for (uint32_t i = 0; i < kSoundEmitterVoices; ++i)
            for (uint32_t j = i + 1; j < count; ++j)
                if (kept[j].volume > kept[i].volume) std::swap(kept[i], kept[j]);
    }
    for (uint32_t i = 0; i < voices; ++i) {
        Candidate& c = kept[i];
        const SoundEmitter& e = *c.record;
        c.key = keyOf(e);
        c.volume = (c.volume * sound_EffectsLevel) >> 8;
        c.effect = (c.effect * sound_EffectsLevel) >> 8;
        c.rate = e.rate ? e.rate : kUnitRate;
        sound_ApplyDoppler(&c.rate, &sound_Listener.pos, &sound_Listener.velocity, &e.pos, &e.velocity);
        c.azimuth = sound_AzimuthOf(int64_t{e.pos.x} - sound_Listener.pos.x, int64_t{e.pos.y} - sound_Listener.pos.y);
    }
    // Must run before the starting pass: it frees the voices of dropped records, so that new
    // candidates find one.
    for (SoundEmitterVoice& v : sound_EmitterVoices) {
        if (!v.handle) continue;
        Candidate* match = nullptr;
        for (uint32_t i = 0; i < voices && !match; ++i)
            if (kept[i].key == v.key) match = &kept[i];
        if (match) {
            audio_UpdateChannel(v.handle, match->azimuth, static_cast<uint8_t>(match->volume),
                                static_cast<uint8_t>(match->effect), match->rate);
            match->playing = true;
        } else {
            audio_StopChannel(v.handle);
            v = SoundEmitterVoice{};
        }
    }
    for (uint32_t i = 0; i < voices; ++i) {
        Candidate& c = kept[i];
        if (c.playing) continue;
        for (uint32_t j = 0; j < kSoundEmitterVoices; ++j) {
            SoundEmitterVoice& v = sound_EmitterVoices[j];
            if (v.handle) continue;
            v.key = c.key;
            // Voice j owns channel 4 + j. If 0 comes back the voice stays free, and the next
            // update tries again if the record is still chosen.
            v.handle = audio_PlayLoop(c.sample, c.azimuth, static_cast<uint8_t>(c.volume),
                                      static_cast<uint8_t>(c.effect), c.rate, kSoundEmitterFirstChannel + j);
            break;
        }
    }
}
