// A world where rounds keep flying over the terrain writer's sample set
// (1,024 units square from (0, 0) toward -y, ground at most 127.5 units
// high, which the caller loads): 1,200 decorations scattered on the
// ground, a shooter at the middle, and rounds launched 140 units up and
// higher, level toward +x, without gravity or drag and with an age they
// never reach: every step traces every array and hits nothing for the 48
// steps they take to cross 700 units. The rounds' speed benchmark and the
// allocation check share it.
#pragma once

#include <cstdint>
#include <cstring>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "combat_hulls.h"
#include "terrain/polytrn_height.h"
#include "world/dcb.h"

namespace rounds_world {

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kFlyingAmmo = 0;  // single rounds
constexpr int32_t kPelletAmmo = 1;  // a shotgun's eight
constexpr int32_t kAmmos = 2;
constexpr int32_t kCrossingSteps = 48;

inline FaceModel& Wall() {
    static FaceModel model({face_Square(2.0)});
    return model;
}

// The same scatter every time: a small linear generator of its own.
inline uint32_t Scatter(uint32_t* seed) {
    *seed = *seed * 1103515245u + 12345u;
    return *seed >> 8;
}

// Object arrays allocated, sine table made; definition 1 a generic object,
// 2 a person.
inline DCB* Build() {
    math_InitSineTable();
    while (itemdef_Count < 3) item_NewDef();
    ItemDef* object = item_GetDef(1);
    std::memcpy(object->render_function, "gnrc", 4);
    object->kind = ITEMDEF_KIND_OBJECT;
    item_GetDef(2)->kind = ITEMDEF_KIND_PERSON;
    uint32_t seed = 7;
    for (int32_t i = 0; i < kDcbDecorations; ++i) {
        DCB* d = &dcb_Decorations[i];
        d->def = object;
        d->defIndex = 1;
        d->model = Wall().record();
        d->radius = 3 * kUnit;
        const int32_t x = static_cast<int32_t>(Scatter(&seed) % 1000 + 10) * kUnit;
        const int32_t y = -static_cast<int32_t>(Scatter(&seed) % 1000 + 10) * kUnit;
        d->pos = FixVec{x, y, polytrn_GetHeight(x, y) + static_cast<int32_t>(Scatter(&seed) % 4) * kUnit};
    }
    dcb_DecorationCount = kDcbDecorations;
    DCB* shooter = &dcb_People[0];
    shooter->pos = FixVec{512 * kUnit, -512 * kUnit, polytrn_GetHeight(512 * kUnit, -512 * kUnit)};
    shooter->def = item_GetDef(2);
    shooter->defIndex = 2;
    shooter->team = 1;
    shooter->radius = kUnit;
    dcb_PeopleCount = 1;
    return shooter;
}

// The ammunition table: 900 units a second, level and lasting.
inline void FillAmmo(AMMODEFS (&table)[kAmmos]) {
    for (AMMODEFS& a : table) {
        a = AMMODEFS{};
        a.velocity = 900;
        a.max_age = 0x40000000;
        a.flags = kRoundNoGravity;
        a.bullet_mass = kUnit / 100;
        a.bullet_radius = kUnit / 64;
    }
    table[kPelletAmmo].flags |= kRoundShotgun;
    table[kPelletAmmo].spread_count = 8;
    table[kPelletAmmo].error = 2;
    ammo_Defs = table;
    ammo_Count = kAmmos;
}

// One shot of the ammunition from the i-th of 512 places in a wall across
// the world at x = 100 units, flying +x.
inline int32_t Shoot(DCB* shooter, int32_t ammo, int32_t i, const WeaponType* weapon = nullptr) {
    LaunchPose pose{FixVec{100 * kUnit, -(20 + (i % 64) * 15) * kUnit, (140 + (i / 64 % 8) * 5) * kUnit}, 0, 0, 0};
    return round_Add(&pose, shooter, ammo, weapon, 0, 0, static_cast<uint16_t>(i));
}

}  // namespace rounds_world
