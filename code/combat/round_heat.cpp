// The heat-source ring: flares register here, the swept sensor tests read it.
#include "combat/round.h"

namespace {

constexpr int32_t kRefreshedHeat = 0x20000;  // 2.0

}  // namespace

HeatSourceRecord* round_TrackHeatSource(DCB* object, HeatSourceRecord* record, int32_t countdown) {
    HeatSourceRing& ring = round_HeatSources;
    if (record != nullptr) {
        if (record < ring.records || record >= ring.records + kHeatSources) return nullptr;
        // The ring may have given this slot to another object; null tells the holder its record is
        // lost.
        if (record->object.object != object) return nullptr;
        if (countdown == 0) {
            record->object = DcbRef{};
            return record;
        }
        record->countdown = countdown;
        if (object != nullptr) record->pos = object->pos;
        record->heat = kRefreshedHeat;
        return record;
    }
    if (object == nullptr) return nullptr;
    // Wraps from 127 to 0 and takes the slot even when its record is still in use.
    ring.index = (ring.index + 1) % kHeatSources;
    if (ring.count < kHeatSources) ++ring.count;
    HeatSourceRecord& r = ring.records[ring.index];
    // A round is no array object, so its ref carries generation 0 and is
    // compared by address alone.
    const DcbRef ref = dcb_MakeRef(object);
    r.object = ref.object != nullptr ? ref : DcbRef{object, 0};
    // The signature becomes whole units: 3 gives 0x30000. Later refreshes replace it with the
    // fixed 2.0.
    r.heat = static_cast<int32_t>(static_cast<uint32_t>(object->heatSig) << 16);
    r.pos = object->pos;
    r.countdown = countdown;
    return &r;
}

DCB* round_HeatSourceObject(const HeatSourceRecord* record) {
    if (record == nullptr || record->object.object == nullptr) return nullptr;
    // A reference that does not resolve may still be a round, so its address is sought in the pool
    // and the activity byte decides. A reused slot therefore answers with its new round.
    if (DCB* o = dcb_Resolve(record->object)) return o;
    const DCB* o = record->object.object;
    for (int32_t i = 0; i < kRoundPool; ++i)
        if (o == &round_Pool.rounds[i]) return round_Pool.active[i] ? &round_Pool.rounds[i] : nullptr;
    return nullptr;
}
