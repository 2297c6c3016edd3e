// No allocation once warmed up: shots (round_Add, single rounds and a
// shotgun's pellets) and steps (round_StepAll, wpn_StepAllPeople) over the
// sample terrain with 1,200 decorations, counted by an operator new of this
// test binary's own and, under the address sanitizer, by its malloc hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "combat/combat.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "combat_fixture.h"
#include "mkterrain/terrain_write.h"
#include "rounds_world.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_maps.h"
#include "world/dcb.h"

namespace {
bool g_counting = false;
long g_allocations = 0;

void* counted(size_t n, size_t alignment = 0) {
    if (g_counting) ++g_allocations;
    if (n == 0) n = 1;
    if (alignment == 0) return std::malloc(n);
    return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}
void* counted(size_t n, std::align_val_t a) { return counted(n, static_cast<size_t>(a)); }
void* orThrow(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// The sanitizer's allocator calls this on every malloc when it has one.
void onMalloc(const volatile void*, size_t) {
    if (g_counting) ++g_allocations;
}
void onFree(const volatile void*) {}
}  // namespace

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

void* operator new(size_t n) { return orThrow(counted(n)); }
void* operator new[](size_t n) { return orThrow(counted(n)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new(size_t n, std::align_val_t a) { return orThrow(counted(n, a)); }
void* operator new[](size_t n, std::align_val_t a) { return orThrow(counted(n, a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class NoAllocationTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The terrain's load needs about 3.5 MB of the main heap.
        heaps.reset();
        heaps = std::make_unique<GlobalHeaps>(0x800000);
        static const bool hooked =
            __sanitizer_install_malloc_and_free_hooks != nullptr &&
            __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
        (void)hooked;
        TerrainSet set;
        ASSERT_TRUE(terrain_MakeSet(1, "default", &set));
        for (const auto& [name, bytes] : set) {
            std::FILE* f = std::fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            std::fclose(f);
        }
        polytrn_ReadTerrainFile("sample", "sample", nullptr);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_LoadHeightMap();
        ASSERT_NE(polytrn_Maps.heights, nullptr);
        ASSERT_EQ(polytrn_BuildBounds(), 0);
        dcb_AllocArrays();
        shooter = rounds_world::Build();
        rounds_world::FillAmmo(ammo);
        round_ResetAll();
        // Three people holding a weapon whose states take their default
        // action records.
        wpn_InitTypes();
        ASSERT_EQ(LoadWeapons({"weapon Gun", "clipsize 30", "startrounds 90", "end"}), 0);
        for (int32_t i = 0; i < 3; ++i) {
            DCB* person = &dcb_People[1 + i];
            person->def = shooter->def;
            person->defIndex = shooter->defIndex;
            slots[i] = WeaponSlot{};
            slots[i].type = wpn_FindType("Gun");
            slots[i].owner = dcb_MakeRef(person);
            person->weapon = &slots[i];
        }
        dcb_PeopleCount = 4;
    }
    void TearDown() override {
        ammo_Defs = nullptr;
        ammo_Count = 0;
        round_ResetAll();
        dcb_FreeArrays();
        CombatTest::TearDown();
    }
    // One game step with a shot: every state of the cycle asked for in turn.
    void Step(int32_t k) {
        rounds_world::Shoot(shooter, k % 2 != 0 ? rounds_world::kPelletAmmo : rounds_world::kFlyingAmmo, k);
        static constexpr int32_t kCycle[] = {kWeaponStateFire, kWeaponStateRecoil, kWeaponStateReload,
                                             kWeaponStateIdle};
        // The placeholder handlers never finish a state: done here.
        for (WeaponSlot& s : slots) {
            s.requestedState = kCycle[k / 4 % 4];
            s.phase = kWeaponPhaseDone;
        }
        wpn_StepAllPeople();
        round_StepAll();
        statesSeen |= 1u << slots[0].currentState;
    }
    AMMODEFS ammo[rounds_world::kAmmos]{};
    WeaponSlot slots[3]{};
    DCB* shooter = nullptr;
    uint32_t statesSeen = 0;  // bit s: slot 0 in state s after a step
};

TEST_F(NoAllocationTest, ShotsAndStepsAllocateNothingOnceWarm) {
    for (int32_t i = 0; i < kRoundPool; ++i) rounds_world::Shoot(shooter, rounds_world::kFlyingAmmo, i);
    for (int32_t k = 0; k < 64; ++k) Step(k);
    g_allocations = 0;
    g_counting = true;
    // Past the ring's end (live rounds replaced), pellets spread down onto
    // the ground and rounds out over the terrain's edge.
    for (int32_t k = 64; k < 320; ++k) Step(k);
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // The steps went through every state asked for, with rounds in flight.
    for (const int32_t state : {kWeaponStateFire, kWeaponStateRecoil, kWeaponStateReload, kWeaponStateIdle})
        EXPECT_NE(statesSeen & (1u << state), 0u) << state;
    int32_t live = 0;
    for (uint8_t a : round_Pool.active) live += a;
    EXPECT_GT(live, 0);
}

// The counting itself: an allocation in the window is seen.
TEST_F(NoAllocationTest, TheCountSeesAnAllocation) {
    g_allocations = 0;
    g_counting = true;
    auto kept = std::make_unique<int>(3);
    g_counting = false;
    EXPECT_GE(g_allocations, 1);
    EXPECT_EQ(*kept, 3);
}

}  // namespace
