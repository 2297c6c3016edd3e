// The combat definitions a mission load reads: weapon.def with 59 weapon
// types and ammo.def with 75 rounds, in the forms of the sample files, each
// against the line reader alone with a handler that does nothing over the
// same text: what turning lines into records costs over the split. Then the
// counts a shot and the display ask for every step: a class's rounds and
// whether a slot's weapon can still fire, against a plain array read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "combat/wpnslots.h"
#include "world/dcb.h"
#include "ratio_report.h"
#include "runtime/defread.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "world/action.h"

namespace {

constexpr int kWeapons = 59;  // every record but "null"
constexpr int kRounds = 75;

std::string lines(std::initializer_list<std::string> l) {
    std::string s;
    for (const std::string& line : l) s += line + "\r\n";
    return s;
}

// The default round with its effects table, then the four sample forms in turn.
const std::string& AmmoText() {
    static const std::string text = [] {
        std::string s = lines({"// ammunition", "ammo default", "velocity 900", "max_age 3", "bullet_mass 0.01",
                               "drag 1.0", "impact_damage 10", "kztype rounds_kz_Bullets", "effects_table",
                               "move none none 0", "zip none none 0", "obj none none 0", "dirt none none 0",
                               "grass none none 0", "water none none 0", "metal none none 0",
                               "flesh none none 0", "end", "end", ""});
        for (int i = 1; i < kRounds; ++i) {
            const std::string name = "round" + std::to_string(i);
            switch (i % 4) {
            case 0:
                s += lines({"ammo " + name, "velocity 380", "max_age 2", "bullet_mass 0.008", "impact_damage 25",
                            "kztype rounds_kz_Bullets", "tracerRate 5", "recoil 12", "end", ""});
                break;
            case 1:
                s += lines({"ammo " + name, "velocity 940", "impact_damage 35", "kztype rounds_kz_Bullets",
                            "tracerRate 4", "end", ""});
                break;
            case 2:
                s += lines({"ammo " + name, "velocity 20", "max_age 4", "arm_age 0.5", "flag fgrenade",
                            "flag nocollide", "kztype rounds_kz_RadiusBlast", "kz_damage 200", "kz_AI_damage 150",
                            "kz_minradius 2", "kz_maxradius 12", "kz_pieslice 360",
                            "light_impact 8 255 160 64 0.5", "scar_type 2", "end", ""});
                break;
            default:
                s += lines({"ammo " + name, "velocity 1", "max_age 0.1", "kztype rounds_kz_Knife", "kz_damage 60",
                            "recoil 0", "end", ""});
            }
        }
        return s;
    }();
    return text;
}

// The carry limits, then the four sample forms in turn: a pistol with a fire
// block, a rifle, a scoped rifle and a grenade.
const std::string& WeaponText() {
    static const std::string text = [] {
        std::string s = lines({"// weapons", "ammoclass_max_carry CLASS_9mm 150", "ammoclass_max_carry CLASS_556MM 300",
                               "ammoclass_max_carry CLASS_GRENADEHE 4", ""});
        for (int i = 1; i <= kWeapons; ++i) {
            const std::string name = "weapon W" + std::to_string(i);
            switch (i % 4) {
            case 1:
                s += lines({name, "category 1", "rank 0", "clipsize 15", "startrounds 45", "round_type round4",
                            "ammoclass CLASS_9mm 1", "flags Secondary", "charfilter cqb", "charfilter medic",
                            "error_up 0.5", "error_hip 2.0", "pos 10 -12 30 0 0 0", "weapon_class secondary",
                            "action fire", "delaystart 4", "delayend 8", "end", "end", ""});
                break;
            case 2:
                s += lines({name, "category 2", "rank 0", "clipsize 30", "startrounds 90", "classrounds gunner 180",
                            "round_type round1", "ammoclass CLASS_556MM 1", "flags Primary", "flags Burst",
                            "error_up 0.25", "error_hip 1.5", "pos 12 -14 34 0 0 0", "weapon_class primary", "end",
                            ""});
                break;
            case 3:
                s += lines({name, "category 2", "rank 1", "clipsize 5", "startrounds 30", "round_type round1",
                            "ammoclass CLASS_556MM 1", "flags Primary", "flags Scoped", "scope_max_zero 8",
                            "scope_max_mag 6", "error_up 0.05", "error_hip 4.0", "pos 12 -14 40 0 0 0",
                            "weapon_class primary", "end", ""});
                break;
            default:
                s += lines({name, "category 4", "rank 0", "clipsize -1", "startrounds 2", "round_type round2",
                            "ammoclass CLASS_GRENADEHE 1", "flags AutoLob", "weapon_class grenade", "end", ""});
            }
        }
        return s;
    }();
    return text;
}

// The reader splits its buffer in place: every pass reads a fresh copy.
struct Copy {
    explicit Copy(const std::string& text) : size(static_cast<uint32_t>(text.size())), data(text.size() + 1) {}
    char* From(const std::string& text) {
        std::memcpy(data.data(), text.c_str(), text.size() + 1);
        return data.data();
    }
    uint32_t size;
    std::vector<char> data;
};

void setup() {
    static const bool ready = [] {
        if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        return true;
    }();
    (void)ready;
}

int32_t ignoreLine(TokenList*, int32_t) { return 0; }

// The same text through the line reader with a handler that does nothing.
void linesAlone(benchmark::State& state, const std::string& text) {
    setup();
    Copy copy(text);
    for (auto _ : state) benchmark::DoNotOptimize(def_ReadKeywordBuffer(copy.From(text), copy.size, ignoreLine, 0));
}

void WeaponDefLoad(benchmark::State& state) {
    setup();
    Copy ammo(AmmoText());
    ammo_LoadDefsBuffer(ammo.From(AmmoText()), ammo.size, 0);
    const std::string& text = WeaponText();
    Copy copy(text);
    for (auto _ : state) {
        // A mission load starts from the program's action records.
        action_Reset();
        wpn_InitTypes();
        wpn_LoadDefsBuffer(copy.From(text), copy.size, 0);
        if (wpn_FindTypeIndex("W59") != kWeapons) state.SkipWithError("not every weapon type kept");
    }
    ammo_FreeDefs();
}
BENCHMARK(WeaponDefLoad)->Unit(benchmark::kMicrosecond);

void WeaponDefLinesAlone(benchmark::State& state) { linesAlone(state, WeaponText()); }
BENCHMARK(WeaponDefLinesAlone)->Unit(benchmark::kMicrosecond);

void AmmoDefLoad(benchmark::State& state) {
    setup();
    const std::string& text = AmmoText();
    Copy copy(text);
    for (auto _ : state) {
        ammo_LoadDefsBuffer(copy.From(text), copy.size, 0);
        if (ammo_Count != kRounds) state.SkipWithError("not every round kept");
    }
    ammo_FreeDefs();
}
BENCHMARK(AmmoDefLoad)->Unit(benchmark::kMicrosecond);

void AmmoDefLinesAlone(benchmark::State& state) { linesAlone(state, AmmoText()); }
BENCHMARK(AmmoDefLinesAlone)->Unit(benchmark::kMicrosecond);

// 256 queries over the sample weapons' forms: an own clip (full or empty), a
// shared clip store, no clip, and an empty slot; the local player's pools.
constexpr int kQueries = 256;
struct CountQueries {
    WeaponType types[4];
    WeaponSlot slots[kQueries];
    int32_t classes[kQueries];
    int32_t plain[kAmmoClasses];
};

CountQueries& Queries() {
    static CountQueries q = [] {
        CountQueries c{};
        for (int i = 0; i < 4; ++i) c.types[i].ammoclass = 6 + i;
        c.types[0].clipsize = 15;
        c.types[1].clipsize = 30;
        c.types[1].clipslot = 2;
        c.types[2].clipsize = -1;
        c.types[3].clipsize = 5;
        c.types[3].clipslot = 12;
        for (int i = 0; i < kQueries; ++i) {
            c.slots[i].type = i % 5 == 4 ? nullptr : &c.types[i % 5];
            c.slots[i].roundsInClip = i % 3 == 0 ? 0 : 7;
            c.classes[i] = 2 + (i * 7) % (kAmmoClasses - 2);
        }
        for (int32_t k = 0; k < kAmmoClasses; ++k) c.plain[k] = player_WeaponSet.pools[k] = k % 4 == 0 ? 0 : 10 * k;
        player_WeaponSet.clips[2] = 3;
        return c;
    }();
    return q;
}

DCB g_holder{};

// Every query once per pass, summed.
template <typename Query>
void everyQuery(benchmark::State& state, Query query) {
    CountQueries& q = Queries();
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < kQueries; ++i) sum += query(q, i);
        benchmark::DoNotOptimize(sum);
    }
}

void AmmoGetCount(benchmark::State& state) {
    everyQuery(state, [](CountQueries& q, int i) { return ammo_GetCount(q.classes[i], &g_holder); });
}
BENCHMARK(AmmoGetCount);

void WpnHasAmmo(benchmark::State& state) {
    everyQuery(state, [](CountQueries& q, int i) { return wpn_HasAmmo(&q.slots[i], &g_holder); });
}
BENCHMARK(WpnHasAmmo);

void PlainArrayRead(benchmark::State& state) {
    everyQuery(state, [](CountQueries& q, int i) {
        benchmark::DoNotOptimize(q.classes[i]);
        return q.plain[q.classes[i]];
    });
}
BENCHMARK(PlainArrayRead);

const BenchRatio weaponLoad("weapon.def load, 59 types / lines alone", "WeaponDefLoad", "WeaponDefLinesAlone", 3.0);
const BenchRatio ammoLoad("ammo.def load, 75 rounds / lines alone", "AmmoDefLoad", "AmmoDefLinesAlone", 3.0);
const BenchRatio getCount("ammo_GetCount / plain array read", "AmmoGetCount", "PlainArrayRead", 3.0);
const BenchRatio hasAmmo("wpn_HasAmmo / plain array read", "WpnHasAmmo", "PlainArrayRead", 3.0);

}  // namespace
