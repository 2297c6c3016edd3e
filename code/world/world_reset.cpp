// The world emptied before a mission load and when a game restarts.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ai/ai.h"
#include "combat/combat.h"
#include "mission/mission.h"
#include "world/bms.h"
#include "world/obj_motion.h"
#include "world/dcb_effects.h"
#include "world/obj_hull.h"
#include "world/person_ext.h"
#include "world/world.h"
#include "world/world_local.h"

void dcb_ClearRecords(DCB* first, int32_t count) {
    if (first != nullptr && count > 0) std::memset(static_cast<void*>(first), 0, sizeof(DCB) * static_cast<size_t>(count));
}

void dcb_ClearRecord(DCB* object) {
#if defined(__SSE2__)
    // Records lie 8 bytes apart from 16: the ends take one unaligned store
    // each and the rest aligned ones, as a store across two cache lines of a
    // record not yet in the cache costs several times an aligned one.
    static_assert(sizeof(DCB) >= 32);
    auto* at = reinterpret_cast<unsigned char*>(object);
    unsigned char* const end = at + sizeof(DCB);
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), zero);
    auto* p = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(at) + 16) & ~uintptr_t{15});
    for (; p + 16 <= end; p += 16) _mm_store_si128(reinterpret_cast<__m128i*>(p), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), zero);
#else
    std::memset(static_cast<void*>(object), 0, sizeof(DCB));
#endif
}

void mission_ResetWorldButRecords() {
    ai_FreeAllControllers();
    ai_CreateTeams();
    MissionWorld& w = mission_World;
    const uint32_t crc = w.crc;
    const int32_t crcValid = w.crcValid;
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.crc = crc;
    w.crcValid = crcValid;
    dcb_AdvanceGenerations();
    personext_ResetAll();
    door_ResetRecords();
    objpass_Reset();
    dcb_PeopleCount = dcb_ItemCount = dcb_DecorationCount = dcb_MarkerCount = 0;
    item_ObjectIdsUsed = 0;
    mission_ResetEvents();
    dcb_ResetSpawnPoints();
    dcb_ResetAreaEvents();
    hull_ResetContacts();
    player_SurfaceWord = 0;
    static const char kNoName[] = "No Name Loaded";
    std::memcpy(w.header.bytes + 4, kNoName, sizeof kNoName);
    std::memcpy(w.header.name, kNoName, sizeof kNoName);
}

void mission_ResetWorld() {
    mission_ResetWorldButRecords();
    dcb_ClearRecords(dcb_People, kDcbTotal);
}
