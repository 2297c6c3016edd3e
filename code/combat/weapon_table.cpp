// The weapon type table: lookups by index and name, the ammunition
// classes, and the sight elevations from the flight of a type's round.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "runtime/ascii.h"
#include "runtime/text_fold.h"

namespace {
// Looks up weapon types by index, name or record address, and works out how high a weapon must
// point to offset its round's drop. Name lookups walk the hash chains in wpn_TypeNames, so a
// record is found only once wpn_IndexTypeName has filed its current name. The sight tables read
// flags and round speeds, so both must be loaded before wpn_BuildScopeTables runs. An ammunition
// class is a position in this list, so reordering the names changes the class values.
constexpr const char* kAmmoClassNames[kAmmoClasses] = {
    "",           "CLASS_MANA",      "CLASS_HP",        "CLASS_45cal",    "CLASS_RGRENADE",  "CLASS_SGSHELL",
    "CLASS_556MM", "CLASS_556MMSAW", "CLASS_762HPBT",   "CLASS_9mm",      "CLASS_GRENADEHE", "CLASS_GRENADEFB",
    "CLASS_GRENADESM", "CLASS_GRENADECS", "CLASS_9MMSMG", "CLASS_762MMAUTO", "CLASS_50CAL", "CLASS_300MAG",
    "CLASS_40MMNADE", "CLASS_SATCHEL", "CLASS_CLAYMORE", "CLASS_AT4",      "CLASS_POWER1",   "CLASS_POWER2",
    "CLASS_POWER3", "CLASS_POWER4",   "CLASS_POWER5",    "CLASS_POWER6",   "CLASS_POWER7",   "CLASS_POWER8"};
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// Refuses record 0 as well as free records, while wpn_GetRoundType and wpn_GetFlags accept index
// 0.
WeaponType* wpn_GetType(int32_t index) {
    if (index < 1 || index >= kWeaponTypes || wpn_Types[index].name[0] == '\0') return nullptr;
    return &wpn_Types[index];
}

namespace {
int32_t nameBucket(const char* name, size_t n) {
    return static_cast<int32_t>(text_FoldHash(name, n) % kWeaponNameBuckets);
}
}  // namespace

// Unlinks through the bucket remembered from the last filing, because the name may have been
// overwritten since and would hash elsewhere.
void wpn_IndexTypeName(int32_t index) {
    if (index < 0 || index >= kWeaponTypes) return;
    WeaponNameIndex& x = wpn_TypeNames;
    if (x.bucket[index] != 0) {
        int8_t* link = &x.head[x.bucket[index] - 1];
        while (*link != 0 && *link != index + 1) link = &x.next[*link - 1];
        if (*link != 0) *link = x.next[index];
        x.next[index] = 0;
        x.bucket[index] = 0;
    }
    const char* name = wpn_Types[index].name;
    if (name[0] == '\0') return;
    const int32_t b = nameBucket(name, strnlen(name, kWeaponNameSize));
    x.next[index] = x.head[b];
    x.head[b] = static_cast<int8_t>(index + 1);
    x.bucket[index] = static_cast<int8_t>(b + 1);
}

int32_t wpn_FindTypeIndex(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    // A record's name ends within its field: a longer one names none.
    const size_t n = strnlen(name, kWeaponNameSize);
    if (n == kWeaponNameSize) return -1;
    // Filing puts a record at the front, so the whole chain is walked for the lowest index: if 5
    // and then 9 are filed under one name, 9 is met first and 5 replaces it.
    int32_t found = kWeaponTypes;
    for (int32_t link = wpn_TypeNames.head[nameBucket(name, n)]; link != 0; link = wpn_TypeNames.next[link - 1]) {
        const WeaponType& w = wpn_Types[link - 1];
        if (link - 1 < found && w.name[0] != '\0' && ascii_SameIgnoringCase(w.name, name)) found = link - 1;
    }
    return found < kWeaponTypes ? found : -1;
}

WeaponType* wpn_FindType(const char* name) {
    const int32_t i = wpn_FindTypeIndex(name);
    return i < 0 ? nullptr : &wpn_Types[i];
}

int32_t wpn_TypeIndexOf(const WeaponType* type) {
    // Compared as integers, so a null or unrelated pointer gives -1; the remainder refuses an
    // address inside a record.
    const auto at = reinterpret_cast<uintptr_t>(type);
    const auto first = reinterpret_cast<uintptr_t>(wpn_Types);
    if (at < first || at >= first + sizeof wpn_Types || (at - first) % sizeof(WeaponType) != 0) return -1;
    return static_cast<int32_t>((at - first) / sizeof(WeaponType));
}

int32_t wpn_GetRoundType(int32_t index) {
    return index < 0 || index >= kWeaponTypes ? 0 : wpn_Types[index].round_type;
}

uint32_t wpn_GetFlags(int32_t index) { return index < 0 || index >= kWeaponTypes ? 0 : wpn_Types[index].flags; }

int32_t wpn_FindAmmoClass(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    // Every class name starts "CLASS_": read that once, then only the rest.
    constexpr int32_t kPrefix = 6;
    for (int32_t i = 0; i < kPrefix; ++i)
        if (ascii_Lower(name[i]) != ascii_Lower(kAmmoClassNames[1][i])) return 0;
    // Entry 0 is empty and has no text past the prefix, so the search starts at 1.
    for (int32_t c = 1; c < kAmmoClasses; ++c)
        if (ascii_SameIgnoringCase(name + kPrefix, kAmmoClassNames[c] + kPrefix)) return c;
    return 0;
}

BinAngle wpn_ElevationForRange(const WeaponType* type, int32_t distance, int32_t* drop) {
    if (drop != nullptr) *drop = 0;
    if (type == nullptr || type->round_type < 0 || type->round_type >= ammo_Count) return 0;
    const int32_t speed = ammo_GetDef(type->round_type)->velocity;
    if (speed <= 0) return 0;
    // Flight time in frames: 100 units at speed 620 is 10 units a frame, so 10 frames.
    double t = static_cast<double>(distance) / 65536.0 / (static_cast<double>(speed) / 62.0);
    int64_t v = 0, fall = 0;
    // A flight of billions of frames would never end; the drop saturates long before.
    for (int32_t steps = 0; t > 0.0 && steps < 100000; ++steps) {
        // Speed grows before it is added, so n frames fall 167 x n(n+1)/2: 10 frames give 9185,
        // about 0.14 units. A part frame counts as a whole one.
        v += 167;
        fall += v;
        t -= 1.0;
    }
    if (fall > INT32_MAX) fall = INT32_MAX;
    if (drop != nullptr) *drop = static_cast<int32_t>(fall);
    // Half a turn is 2^31, one more than an int32_t holds, hence the step through int64_t.
    const double angle = std::atan2(static_cast<double>(fall), static_cast<double>(distance)) * 2147483648.0 / kPi;
    return static_cast<BinAngle>(static_cast<int64_t>(angle));
}

void wpn_BuildScopeTables() {
    for (WeaponType& w : wpn_Types)
        for (int32_t i = 0; i < kWeaponElevations; ++i)
            w.elevation[i] = (w.flags & kWeaponScoped) != 0 ? wpn_ElevationForRange(&w, 25 * i * 65536, nullptr) : 0;
}
