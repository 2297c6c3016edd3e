// The simulation pass: once a game step, every array's handlers at its rate
// (items every step, decorations one in eight, markers one in 64, people
// every step) and the other subsystems' per-step work at fixed points.
#include "ai/ai.h"
#include "combat/combat.h"
#include "gfx/face.h"
#include "mission/mission.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "world/obj_hull.h"
#include "world/obj_motion.h"
#include "world/world.h"

namespace {

// Steps between two visits of one decoration. The walk starts at step & 7, so eight steps in a row
// visit each slot once, and the mask must stay one below this value.
constexpr int32_t kDecorationStride = 8;
constexpr int32_t kMarkerStride = 64;
// Set when a decoration has no think handler. At 8 off per visit it runs 62, 54, down to 6 and -2,
// so support is looked up again on the ninth visit, 72 steps later.
constexpr int32_t kDecorationIdleCountdown = 62;

// The slot at index i of an array while it is in use; none once the array
// is gone, the count has dropped below it or the slot was emptied. Read
// again after every handler, which may free any slot.
DCB* live(DCB* const& array, const int32_t& count, int32_t i) {
    if (array == nullptr || i >= count) return nullptr;
    DCB* d = array + i;
    return d->defIndex != 0 ? d : nullptr;
}

// sys_Nop counts as no handler, so an object that has it also skips the follower work tied to its
// update.
bool runs(CtrlUpdateFn update) { return update != nullptr && update != static_cast<CtrlUpdateFn>(sys_Nop); }

// Called after the object's own control update, so the particles and the shadow see its state of
// this step.
void followers(DCB* d, bool shadowToo) {
    if (d->particles != nullptr) particle_UpdateAttachedSystem(d);
    if (shadowToo && shadow_Setting >= 1 && d->shadow != 0) shadow_UpdateCaster(d);
}

// The words a visit reads first, fetched a few records ahead: the records
// are too large for the walk to stay in the cache.
constexpr int32_t kPrefetchAhead = 4;
void prefetchVisit(const DCB* array, int32_t count, int32_t i) {
    // The index runs ahead of the walk and passes the end on the last visits, so it is checked
    // before the address is formed.
    if (array == nullptr || i >= count) return;
    const DCB* d = array + i;
    __builtin_prefetch(&d->defIndex);
    __builtin_prefetch(&d->lifetime);
    __builtin_prefetch(&d->thinkCountdown);
    __builtin_prefetch(&d->particles);
}

void stepItems() {
    for (int32_t i = 0; i < dcb_ItemCount; ++i) {
        prefetchVisit(dcb_Items, dcb_ItemCount, i + kPrefetchAhead);
        DCB* d = live(dcb_Items, dcb_ItemCount, i);
        if (d == nullptr) continue;
        // A lifetime of 0 never expires. One of 1 drops to 0 here and ends the visit; only the
        // host removes the object, and d must not be used after that.
        if (d->lifetime != 0 && --d->lifetime == 0) {
            if (mp_IsHost) server_RemoveObject(d);
            continue;
        }
        if (d->thinkCountdown < 1) {
            obj_FindSupport(d);
            d = live(dcb_Items, dcb_ItemCount, i);
            if (d != nullptr && d->classThink != nullptr) {
                d->classThink(d, kObjMsgThink, 0);
                d = live(dcb_Items, dcb_ItemCount, i);
            }
            if (d == nullptr) continue;
        }
        if (runs(d->controlUpdate)) {
            d->controlUpdate(d);
            d = live(dcb_Items, dcb_ItemCount, i);
            if (d == nullptr) continue;
            followers(d, true);
        }
        // Reached with or without a control update. A think handler that sets 10 leaves 9 here and
        // thinks again ten steps later, if nothing else changes the countdown.
        --d->thinkCountdown;
    }
}

void stepDecorations(uint32_t step) {
    for (int32_t i = static_cast<int32_t>(step & 7); i < dcb_DecorationCount; i += kDecorationStride) {
        // Four visits ahead is 32 slots here, because the walk jumps by the stride.
        prefetchVisit(dcb_Decorations, dcb_DecorationCount, i + kPrefetchAhead * kDecorationStride);
        DCB* d = live(dcb_Decorations, dcb_DecorationCount, i);
        if (d == nullptr) continue;
        if (d->thinkCountdown < 1) {
            obj_FindSupport(d);
            d = live(dcb_Decorations, dcb_DecorationCount, i);
            if (d == nullptr) continue;
            if (d->classThink != nullptr) {
                d->classThink(d, kObjMsgThink, 0);
                d = live(dcb_Decorations, dcb_DecorationCount, i);
                if (d == nullptr) continue;
            } else {
                d->thinkCountdown = kDecorationIdleCountdown;
            }
        } else {
            // The countdown is in steps, not visits, so a visit takes off the whole stride.
            d->thinkCountdown -= kDecorationStride;
        }
        if (d->def != nullptr && runs(d->controlUpdate)) {
            d->controlUpdate(d);
            d = live(dcb_Decorations, dcb_DecorationCount, i);
            if (d != nullptr) followers(d, false);
        }
    }
}

void stepDoors() {
    for (int32_t i = 0; i < door_RecordsUsed && i < kDoorRecords; ++i)
        if (door_Records[i].owner != nullptr) door_StepRecord(&door_Records[i]);
}

void stepMarkers(uint32_t step) {
    for (int32_t i = static_cast<int32_t>(step & 63); i < dcb_MarkerCount; i += kMarkerStride) {
        DCB* d = live(dcb_Markers, dcb_MarkerCount, i);
        if (d == nullptr) continue;
        if (d->classThink != nullptr) {
            if (d->thinkCountdown < 1) {
                d->classThink(d, kObjMsgThink, 0);
                d = live(dcb_Markers, dcb_MarkerCount, i);
                if (d == nullptr) continue;
            } else {
                d->thinkCountdown -= kMarkerStride;
            }
        }
        // The slot is not read after this call, so it needs no second live() check.
        if (d->controlUpdate != nullptr) d->controlUpdate(d);
    }
}

void stepPeople() {
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        prefetchVisit(dcb_People, dcb_PeopleCount, i + kPrefetchAhead);
        DCB* d = live(dcb_People, dcb_PeopleCount, i);
        // A person with a second control handler gets no update, followers or face anchor from
        // this walk.
        if (d == nullptr || d->controlSecond != nullptr || !runs(d->controlUpdate)) continue;
        d->controlUpdate(d);
        d = live(dcb_People, dcb_PeopleCount, i);
        if (d == nullptr) continue;
        followers(d, true);
        if (d->face != 0) face_SetAnchor(d->face, d->pos.x, d->pos.y);
    }
}

}  // namespace

void obj_SimulationPass(uint32_t step) {
    // Counted before the pause test, so the near lists are also rebuilt while the game is paused.
    if (objpass_Counter < kNearRebuildPasses) {
        ++objpass_Counter;
    } else {
        objpass_Counter = 0;
        objnear_RebuildAll();
    }
    if (game_Paused || player_LocalObject == nullptr) return;
    if (!game_Held) {
        stepItems();
        burn_StepEffects();
        obj_StepGauges();
        disturb_StepAll();
        round_StepAll();
        kz_RunKillZones();
        stepDecorations(step);
        stepDoors();
        stepMarkers(step);
        if ((step & 63) == 0) ainode_DecayLinkCosts();
    }
    // People are stepped even while the game is held, unlike the other arrays.
    stepPeople();
    // obj_StepGauges already runs cine_Frame on a pass that is not held, so this branch keeps it
    // at one call per pass.
    if (game_Held)
        cine_Frame();
    else
        ++world_StepCounter;
}
