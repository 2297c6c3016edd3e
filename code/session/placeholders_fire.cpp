// Until the session code exists a reload notice reloads the slot at once.
#include "combat/wpnslots.h"
#include "session/session.h"

void client_SendWeaponSelect(DCB* object, int32_t slot) { wpn_ReloadSlot(object, slot); }
