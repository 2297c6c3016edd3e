// A weapon type's check form, byte by byte against the test's own writer,
// and its CRC over pointers, padding and the elevation table, in another
// process and after a reload.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/check.h"
#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat_fixture.h"
#include "runtime/crc32.h"
#include "runtime/keys.h"

namespace {

// The form written out by hand from the values of kM24.
struct Bytes {
    std::vector<uint8_t> b;
    void i32(int64_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<uint8_t>(u >> s));
    }
    void u8(uint8_t v) { b.push_back(v); }
    void text(const std::string& t, size_t size) {
        for (size_t i = 0; i < size; ++i) b.push_back(i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
    }
};

const std::vector<std::string> kM24 = {
    "weapon M24",          "category 2",         "rank 1",
    "statid 77",           "clipsize 5",         "startrounds 30",
    "classrounds medic 12", "round_type 9mm",    "flags Scoped",
    "flags Primary",       "charfilter gunner",  "scope_max_zero 8",
    "scope_max_mag 6",     "special_hold 1",     "run_anim -2",
    "error_up 0.5",        "error_hip 2.0",      "ammoclass CLASS_556MM 2",
    "clipslot 3",          "pos 1 2 3 0 90 0",   "tpos 4 5 6 0 0 45",
    "targetpitchmax 10",   "targetpitchmin 5",   "targetyawrange 30",
    "renderfov 75",        "sights sight.tga 10 20 30 40 blend scale",
    "hudclipgfx 3 4 clip.tga", "hudrndgfx 1 2 3 4 5 rnd.tga", "launchuserpoint flash",
    "soundfireloop loop1", "soundtrailoff trail1", "soundhead head1",
    "loadout_menu_icon icon.tga", "weapon_class primary", "loadout_selectable 1",
    "loadout_subclasses 6", "end"};

std::vector<uint8_t> pinnedM24() {
    constexpr int kDeg = 11930464;
    Bytes f;
    for (int64_t v : {2, 1, 77, 5, 30}) f.i32(v);
    for (int64_t v : {0, 12, 0, 0}) f.i32(v);             // classrounds
    for (int64_t v : {1, 0x401, 8, 8, 6, 1, -2}) f.i32(v);  // round_type .. run_anim
    f.i32(32768);                                           // error_up 0.5
    f.i32(131072);                                          // error_hip 2
    f.i32(9901);                                            // the power-up item (9900 is "null")
    for (int64_t v : {6, 3, 2}) f.i32(v);                   // class, clipslot, units a round
    for (int copy = 0; copy < 2; ++copy)
        for (int64_t v : {1, 2, 3, 0, 90 * kDeg, 0}) f.i32(v);
    for (int64_t v : {4, 5, 6, 0, 0, 45 * kDeg}) f.i32(v);
    for (int64_t v : {10 * kDeg, -5 * kDeg, 30 * kDeg, -30 * kDeg}) f.i32(v);
    f.i32(0x42960000);  // 75.0f
    for (int i = 0; i < 7; ++i) f.i32(0);  // models, animation object, crosshair, hudicon
    for (int64_t v : {0, 0, 10, 20, 30, 40, 1}) f.i32(v);
    for (int i = 0; i < 3 * 7; ++i) f.i32(0);
    f.i32(1);  // one sights layer
    for (int64_t v : {0, 3, 4}) f.i32(v);
    for (int64_t v : {0, 1, 2, 3, 4}) f.i32(v);
    for (int i = 0; i < 3 + 9; ++i) f.i32(0);  // sound entries, actions
    for (uint8_t v : {0, 0, 5}) f.u8(v);        // launch point, scope point, the hudrndgfx byte
    f.text("M24", 32);
    f.text("flash", 16);
    f.text("loop1", 24);
    f.text("trail1", 24);
    f.text("head1", 24);
    f.text("icon.tga", 32);
    for (int64_t v : {0, 0, 1, 1, 6}) f.i32(v);  // the two game texts, class, loadout words
    return f.b;
}

class WeaponCheckTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        for (const char* name : {"sight.tga", "clip.tga", "rnd.tga", "icon.tga"}) std::ofstream(name) << "x";
        LoadAll();
    }
    void TearDown() override {
        ammo_FreeDefs();
        CombatTest::TearDown();
    }
    static void LoadAll() {
        LoadAmmo({"ammo default", "velocity 380", "end", "ammo 9mm", "velocity 900", "end"});
        wpn_InitTypes();
        LoadWeapons(kM24);
        wpn_BuildScopeTables();
    }
};

TEST_F(WeaponCheckTest, TheFormIsPinnedAndItsCrcIgnoresPointersPaddingAndElevations) {
    const std::vector<uint8_t> pinned = pinnedM24();
    ASSERT_EQ(pinned.size(), static_cast<size_t>(kWeaponTypeCheckBytes));
    WeaponType* w = wpn_GetType(1);
    ASSERT_NE(w, nullptr);
    uint8_t form[kWeaponTypeCheckBytes];
    check_WriteWeaponType(w, form);
    for (size_t i = 0; i < pinned.size(); ++i) ASSERT_EQ(form[i], pinned[i]) << "byte " << i;
    const uint32_t crc = crc32_Compute(pinned.data(), kWeaponTypeCheckBytes);
    EXPECT_EQ(wpn_TypeCrc(1), crc);
    ASSERT_NE(w->elevation[10], 0);

    // Other pointers, bytes behind the texts and another elevation table.
    w->gfx1 = reinterpret_cast<ModelRecord*>(w);
    w->animObject = reinterpret_cast<AnimObject*>(w + 1);
    w->actions[4] = nullptr;
    w->soundHead = reinterpret_cast<const SoundEntry*>(w);
    w->loadout_menu_textid = "Sniper rifle";
    w->crosshair = 12;
    std::memset(w->name + 4, 0xA5, sizeof w->name - 4);
    std::memset(w->soundhead + 6, 0xA5, sizeof w->soundhead - 6);
    std::memset(w->loadout_menu_icon + 9, 0xA5, sizeof w->loadout_menu_icon - 9);
    for (BinAngle& e : w->elevation) e = 7;
    EXPECT_EQ(wpn_TypeCrc(1), crc);
    // A file field does change it.
    w->sights[0].scale = 0;
    EXPECT_NE(wpn_TypeCrc(1), crc);

    EXPECT_EQ(wpn_TypeCrc(0), 0u);  // "null" names no weapon
    EXPECT_EQ(wpn_TypeCrc(2), 0u);
    EXPECT_EQ(wpn_TypeCrc(-1), 0u);
    EXPECT_EQ(wpn_TypeCrc(60), 0u);
    EXPECT_EQ(wpn_DefaultCrc(), kWeaponDefaultCrc);
}

TEST_F(WeaponCheckTest, TheCrcIsTheSameInAnotherProcessAndAfterAReload) {
    const uint32_t here = wpn_TypeCrc(1);
    EXPECT_EQ(AnswerInChild([] {
                  combat_Reset();
                  LoadAll();
                  return wpn_TypeCrc(1);
              }),
              here);
    LoadAll();  // the next mission's read
    EXPECT_EQ(wpn_GetType(1)->powerupItemId, 9901);
    EXPECT_EQ(wpn_TypeCrc(1), here);
}

}  // namespace
