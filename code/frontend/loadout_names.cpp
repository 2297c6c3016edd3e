// A player's weapon name list built from a loadout text.
#include <cstdio>
#include <cstring>

#include "combat/weapon_types.h"
#include "frontend/frontend.h"

// Walks the text comma by comma and copies its pieces into successive entries; a null text leaves
// the list empty.
void plrsave_BuildNameList(WeaponNameList* out, const char* loadout) {
    *out = WeaponNameList{};
    if (loadout == nullptr) return;
    int32_t count = 0;
    for (const char* at = loadout; *at != '\0' && count < kWeaponTypes;) {
        const size_t length = std::strcspn(at, ",");
        // Empty pieces take no entry: "a,,b" fills entries 0 and 1.
        if (length > 0) {
            WeaponNameEntry& e = out->entries[count++];
            e.present = 1;
            std::snprintf(e.name, sizeof e.name, "%.*s", static_cast<int>(length), at);
        }
        at += length;
        if (*at == ',') ++at;
    }
}
