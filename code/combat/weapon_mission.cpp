// The weapon steps of a mission load.
#include <cstdio>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "runtime/errlog.h"

// Reads ammunition before weapons, because round_type lines look rounds up by name. A reload keeps
// the table and just sets the animation objects again.
void wpn_LoadMission(int32_t reload, uint32_t key) {
    if (reload != 0) {
        wpn_ResetAnimObjects();
    } else {
        ammo_LoadDefs("ammo.def", key);
        wpn_InitTypes();
        wpn_LoadDefs("weapon.def", key);
    }
    char line[40];
    std::snprintf(line, sizeof line, "Weapon Table CRC: %x", wpn_DefaultCrc());
    errlog_Write(line);
}
