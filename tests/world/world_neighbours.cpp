// The world's tests run the real world code: the reset that the fakes'
// process reset calls for the world is the world's own.
#include "fakes/fake_log.h"
#include "fakes/world_fake.h"
#include "world/group.h"

void world_ResetFake() { world_Reset(); }

// The soldier's path following is not built yet: the world's tests watch
// what the mission commands hand it.
void org_SetActionValue(DCB* soldier, int32_t value) {
    fake_Record("org_SetActionValue(%i,%i)", dcb_GetIndex(soldier), value);
}
