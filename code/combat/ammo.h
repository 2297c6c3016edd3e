// Ammunition definitions (ammo.def, read at every mission load) and the
// impact effects of their rows per surface material.
#pragma once

#include <cstdint>

#include "runtime/tokenize.h"

struct SoundEntry;

// One impact effect of a material: a particle effect handle and a sound
// entry (0 / none: nothing); the fourth column is read but not kept.
struct EffectRow {
    uint32_t material;  // kAmmoMaterial*
    uint16_t particle;
    const SoundEntry* sound;
    uint16_t fourth;
};
constexpr int32_t kAmmoMaterials = 24;
constexpr uint32_t kAmmoMaterialMove = 1;
constexpr uint32_t kAmmoMaterialZip = 3;
constexpr uint32_t kAmmoMaterialObj = 4;
constexpr uint32_t kAmmoMaterialDirt = 5;

// One ammunition, fields in the file's order. Values "x 65536" are 16.16,
// times are frames (seconds x 62).
struct AMMODEFS {
    uint32_t flags;
    int32_t velocity;  // -1 until read: the first record's value
    int32_t max_age;
    int32_t arm_age;
    int32_t frndlyTrcrID;  // item definition indices
    int32_t foeTrcrID;
    int32_t error;
    int32_t drag;
    int32_t bullet_mass;
    int32_t bullet_radius;
    int32_t impact_damage;
    int32_t impact_AI_damage;
    uint16_t kztype;
    uint16_t kz_damage;
    uint16_t kz_AI_damage;
    int32_t spread_count;
    int32_t kz_minradius;
    int32_t kz_maxradius;
    int32_t kz_pieslice;
    const SoundEntry* ai_launch;
    int32_t ai_launcheffect;
    int32_t secondary_effect;
    const SoundEntry* kz_sound;
    int32_t turnrate_maxpit;
    int32_t turnrate_maxyaw;
    int32_t boresight_maxang;
    int32_t climb_angle;
    int32_t climb_time;
    uint16_t heat_det_range;
    uint16_t radar_det_range;
    EffectRow* effects;  // the record's own rows; none: the default rows
    uint16_t effectCount;
    uint16_t trailParticle;
    uint16_t scorch_id;
    uint16_t scar_type;
    int32_t lightMoveRadius;
    uint32_t lightMoveColour;  // 0xRRGGBB
    uint32_t lightImpactColour;
    int32_t lightImpactRadius;
    int32_t lightImpactDuration;  // 0 read becomes 10
    int32_t whizzDistance;  // from the zip row's sound range, at most 50.0
    char name[32];
    uint8_t secondary_anim;
    uint8_t kz_physics;
    uint8_t tracerRate;
    uint8_t recoil;
};
constexpr int32_t kAmmoDefMax = 75;

// Mission lifetime: the records, their count, and the default rows the
// first record's effects table fills.
extern AMMODEFS* ammo_Defs;
extern int32_t ammo_Count;
extern EffectRow ammo_DefaultRows[kAmmoMaterials];

// Loads ammo.def with the key (0: plain), freeing what was loaded before.
void ammo_LoadDefs(const char* fileName, uint32_t key);
// The same over a text in memory (size bytes and one more, changed in place).
void ammo_LoadDefsBuffer(char* data, uint32_t size, uint32_t key);
// The record, record 0 for an index outside the table (none when empty).
const AMMODEFS* ammo_GetDef(int32_t index);
// The impact sound for dirt: the record's last own dirt row, else the
// default's; none outside the table.
const SoundEntry* ammo_GetDirtImpactSound(int32_t index);
// The row an impact of the material plays: the record's own, else the
// default (materials of 24 and above are obj).
const EffectRow* ammo_GetImpactRow(const AMMODEFS* def, int32_t material);

// An impact request: the segment query (none: no surface to mark), the
// object hit, the position, the effect flags and the source.
struct SegmentQuery;
struct DCB;
struct AmmoImpact {
    SegmentQuery* query;
    DCB* hit;
    int32_t x, y, z;  // 16.16
    uint32_t flags;   // kAmmoImpact*
    DCB* source;
};
constexpr uint32_t kAmmoImpactSound = 0x80000000u;
constexpr uint32_t kAmmoImpactParticle = 0x40000000u;
void ammo_PlayImpact(const AMMODEFS* def, int32_t material, const AmmoImpact* impact);
