// The world's tests run the real world code: the reset that the fakes'
// process reset calls for the world is the world's own.
#include "fakes/ai_fake.h"
#include "fakes/fake_log.h"
#include "fakes/world_fake.h"
#include "world/group.h"
#include "world_fixture.h"

void world_ResetFake() { world_Reset(); }

void worldtest_ResetNeighbours() {
    fake_ResetProcess();
    ai_ResetFake();
    fake_ForgetModels();
}

// The soldier's path following is not built yet: the world's tests watch
// what the mission commands hand it.
void org_SetActionValue(DCB* soldier, int32_t value) {
    fake_Record("org_SetActionValue(%i,%i)", dcb_GetIndex(soldier), value);
}
