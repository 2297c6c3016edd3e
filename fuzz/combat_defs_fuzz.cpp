// Reads its input as one of the five combat definition files, picked by the
// first byte ('0' + n picks reader n): items.def, hparmdta.csv over a few
// items, ammo.def, weapon.def over a few rounds, charattr.def; the rest is the
// file's text. Every record then holds its own texts within their fields,
// every table within its bounds, every query answers within its codes, and
// the heaps are as they were once the definitions are freed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "combat/ammo.h"
#include "combat/charattr.h"
#include "combat/combat.h"
#include "combat/item.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "fuzz_support.h"
#include "runtime/defread.h"
#include "runtime/labelcfg.h"
#include "world/action.h"

namespace {

// N is deduced from the array, so each field is searched within its own size, and a text that
// fills its field without a zero fails.
template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, '\0', N) != nullptr;
}

// The text as the file readers hand it over: one byte more, split in place.
std::vector<char> buffer(const char* text, size_t size) {
    // The readers write into the text while the input is const, hence a copy. Callers pass the
    // size without the added zero.
    std::vector<char> data(text, text + size);
    data.push_back('\0');
    return data;
}

int32_t readPlain(const char* text, size_t size, DefLineHandler handler) {
    std::vector<char> data = buffer(text, size);
    return def_ReadKeywordBuffer(data.data(), static_cast<uint32_t>(size), handler, 0);
}

// Well-formed items for the hit point reader to work on; readHitPoints relies on there being
// exactly three.
constexpr char kItems[] =
    "begin none\r\nid 100000\r\ntype object\r\nend\r\nbegin soldier\r\nid 104999\r\ntype person\r\nend\r\n"
    "begin jeep\r\nid 104100\r\ntype vehicle\r\nend\r\n";
constexpr char kAmmo[] = "ammo default\r\nvelocity 900\r\nend\r\nammo 9mm\r\nvelocity 380\r\nend\r\n"
                         "ammo frag\r\nvelocity 20\r\nend\r\n";

void checkItems() {
    fuzz_Check(itemdef_Count >= 0 && itemdef_Count <= kItemDefLimit && itemdef_Count <= itemdef_Capacity);
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        const ItemDef* d = item_GetDef(i);
        // Index to record and record back to index must agree for each item in use.
        fuzz_Check(d != nullptr && item_IndexOfDef(d) == i);
        fuzz_Check(terminated(d->name) && terminated(d->sid) && terminated(d->graphic) && terminated(d->huskName) &&
                   terminated(d->powerupDef) && terminated(d->textId) && terminated(d->particleFx));
        for (const auto& loop : d->soundLoopNames) fuzz_Check(terminated(loop));
        for (const auto& sound : d->soundNames) fuzz_Check(terminated(sound));
        for (const ItemDefWeaponSlot& w : d->weapons) {
            fuzz_Check(terminated(w.attachName));
            // A slot without an attach name is exempt; a named one must have been resolved to an
            // item in the table.
            fuzz_Check(w.attachName[0] == '\0' || (w.defIndex >= 0 && w.defIndex < itemdef_Count));
        }
        // Names may repeat, so the lookup may answer an earlier record, but an index past i would
        // mean that a match was passed over.
        fuzz_Check(item_IndexOfName(d->name) <= i);
    }
    fuzz_Check(item_GetDef(itemdef_Count) == nullptr && item_GetDef(-1) == nullptr);
}

// Through the start-up reader, which resolves the mounted weapons after the file.
void readItems(const char* text, size_t size) {
    // item_LoadDefs takes a file name, so the text has to be on disk first.
    fuzz_WriteFile("items.def", reinterpret_cast<const uint8_t*>(text), size);
    fuzz_Check(item_LoadDefs("items.def", 0) == 1);
    checkItems();
}

// The items are loaded first so that the lines have records to refer to. Hit point lines may alter
// those records but never add or remove one, which is why the count is compared before and after.
void readHitPoints(const char* text, size_t size) {
    readItems(kItems, sizeof kItems - 1);
    fuzz_Check(itemdef_Count == 3);
    const int32_t count = itemdef_Count;
    readPlain(text, size, item_ParseHitPointLine);
    fuzz_Check(itemdef_Count == count);
    checkItems();
}

void checkAmmo() {
    fuzz_Check(ammo_Count >= 0 && ammo_Count <= kAmmoDefMax);
    // The table pointer is null exactly when no round is loaded.
    fuzz_Check((ammo_Count == 0) == (ammo_Defs == nullptr));
    for (int32_t i = 0; i < ammo_Count; ++i) {
        const AMMODEFS* d = ammo_GetDef(i);
        fuzz_Check(d == &ammo_Defs[i] && terminated(d->name));
        fuzz_Check(ammo_FindByName(d->name) <= i);
        // The loop goes one below and one above the material range, so the lookup also meets -1
        // and kAmmoMaterials. A null row is an accepted answer.
        for (int32_t m = -1; m <= kAmmoMaterials; ++m) {
            const EffectRow* row = ammo_GetImpactRow(d, m);
            if (row != nullptr) fuzz_Check(row->material < 256);
        }
        ammo_GetDirtImpactSound(i);
    }
    // Unlike item_GetDef, which answers null, an index out of range here gets the same answer as
    // index 0.
    fuzz_Check(ammo_GetDef(ammo_Count) == ammo_GetDef(0) && ammo_GetDef(-1) == ammo_GetDef(0));
}

void readAmmo(const char* text, size_t size) {
    std::vector<char> data = buffer(text, size);
    ammo_LoadDefsBuffer(data.data(), static_cast<uint32_t>(size), 0);
    checkAmmo();
}

// The rounds are loaded before the weapons, because round_type is checked against ammo_Count. The
// weapon table is set up before the text is read, and the scope tables are built from the finished
// types. Whatever the text says, record 0 must still be named null.
void readWeapons(const char* text, size_t size) {
    std::vector<char> ammo = buffer(kAmmo, sizeof kAmmo - 1);
    ammo_LoadDefsBuffer(ammo.data(), static_cast<uint32_t>(sizeof kAmmo - 1), 0);
    fuzz_Check(ammo_Count == 3);
    wpn_InitTypes();
    std::vector<char> data = buffer(text, size);
    wpn_LoadDefsBuffer(data.data(), static_cast<uint32_t>(size), 0);
    wpn_BuildScopeTables();
    fuzz_Check(std::strcmp(wpn_Types[0].name, "null") == 0);
    for (int32_t i = 0; i < kWeaponTypes; ++i) {
        const WeaponType& w = wpn_Types[i];
        fuzz_Check(terminated(w.name) && terminated(w.launchuserpoint) && terminated(w.soundfireloop) &&
                   terminated(w.soundtrailoff) && terminated(w.soundhead) && terminated(w.loadout_menu_icon));
        // Unnamed records need only terminated texts; the ranges below hold for named ones.
        if (w.name[0] == '\0') continue;
        fuzz_Check(w.category >= 0 && w.category <= 9 && w.rank >= 0 && w.rank <= 17);
        fuzz_Check(w.ammoclass >= 0 && w.ammoclass < kAmmoClasses);
        fuzz_Check(w.sightsCount >= 0 && w.sightsCount <= kWeaponSights);
        // A round_type of -1 is allowed beside the indices of the loaded rounds.
        fuzz_Check(w.round_type >= -1 && w.round_type < ammo_Count);
        // A record the file leaves open stays unfinished: its states may have no record yet.
        for (ActionRecord* a : w.actions)
            fuzz_Check(a == nullptr ? &w == wpn_Parse.open
                                    : (a >= action_Words.records && a < action_Words.records + kActionRecords) ||
                                          (a >= wpn_FallbackActions && a < wpn_FallbackActions + kWeaponActions));
        // A repeated name may be found at an earlier index. An answer of 0 is accepted as it is,
        // while any other must lead wpn_GetType to that same record.
        const int32_t found = wpn_FindTypeIndex(w.name);
        fuzz_Check(found >= 0 && found <= i && (found == 0 || wpn_GetType(found) == &wpn_Types[found]));
        int32_t drop = 0;
        // The result is not checked; the call is made to run the range calculation on whatever
        // values the text gave the weapon.
        wpn_ElevationForRange(&w, 1000, &drop);
    }
}

void readCharAttr(const uint8_t* text, size_t size) {
    const FuzzHeapUse sys = fuzz_HeapUse(&mem_SysHeap), temp = fuzz_HeapUse(&mem_TempHeap);
    // Zeroed because config_Free below runs even when the load was refused.
    LabelConfig config{};
    if (config_LoadMemory(text, static_cast<uint32_t>(size), "charattr.def", &config)) {
        fuzz_Check(charattr_LoadConfig(&config) == 1);
        for (int32_t slot = 0; slot < kCharAttrSlots; ++slot) {
            const CharAttr& r = charattr_Table[slot];
            // A slot in use holds the character one above its index, so slot 4 holds character 5,
            // and lies below kCharAttrLoaded. A free slot holds character 0.
            fuzz_Check(r.inUse ? slot < kCharAttrLoaded && r.character == slot + 1 : r.character == 0);
            // Only the low six attribute bits may be set.
            fuzz_Check((r.attributes & ~0x3Fu) == 0);
        }
        for (int32_t c = 0; c <= kCharAttrSlots; ++c) {
            // Character 1 maps to slot 0, and the mask wraps character 0 round to the last slot,
            // so the expected answer for 0 depends on that slot.
            const bool used = charattr_Table[(c - 1) & (kCharAttrSlots - 1)].inUse != 0;
            for (int32_t code = -1; code <= kCharAttrCodes; ++code) {
                float value = 0;
                int32_t raw = 0;
                // The two queries overlap: codes 10 to 12 answer both ways, 2 to 9 only as a float
                // and 13 only raw. For a free slot both must refuse each code.
                fuzz_Check(charattr_GetValue(c, code, &value) == (used && code >= 2 && code <= 12));
                fuzz_Check(charattr_GetRawValue(c, code, &raw) == (used && code >= 10 && code <= 13));
            }
            // On two bools this reads as "implies": a checksum other than zero needs a used slot,
            // while a used slot may still give zero.
            fuzz_Check((charattr_ChallengeCrc(c, 0) != 0) <= used);
        }
    }
    fuzz_Check(config_Free(&config) == 1);
    fuzz_Check(fuzz_HeapUse(&mem_SysHeap) == sys && fuzz_HeapUse(&mem_TempHeap) == temp);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_EnterScratchFolder("/tmp/fuzz_combat_defs_XXXXXX");
    fuzz_InitHeaps();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x40000) return 0;
    // Taken before the resets and compared after the last one, so anything a reader leaves on
    // these two heaps shows up.
    const FuzzHeapUse main = fuzz_HeapUse(&mem_MainHeap), sys = fuzz_HeapUse(&mem_SysHeap);
    combat_Reset();
    action_Reset();
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    // The cast keeps the difference from going negative: '3' picks 3, 'A' gives 17 and picks 2,
    // and '/' wraps to 255 and picks 0.
    switch (static_cast<uint8_t>(data[0] - '0') % 5) {
    case 0: readItems(text, length); break;
    case 1: readHitPoints(text, length); break;
    case 2: readAmmo(text, length); break;
    case 3: readWeapons(text, length); break;
    default: readCharAttr(data + 1, length); break;
    }
    ammo_FreeDefs();
    combat_Reset();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == main && fuzz_HeapUse(&mem_SysHeap) == sys);
    return 0;
}
