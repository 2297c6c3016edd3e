// The weapon states' tests run the real code of every subsystem but the
// sounds, the particle effects and the session's fire path: the resets the
// fakes' process reset calls are the subsystems' own, or nothing.
#include "combat/combat.h"
#include "fakes/combat_fake.h"
#include "fakes/frontend_fake.h"
#include "fakes/gfx_fake.h"
#include "fakes/hud_fake.h"
#include "fakes/menulib_fake.h"
#include "fakes/mission_fake.h"
#include "fakes/render_fake.h"
#include "fakes/session_fake.h"
#include "fakes/world_fake.h"
#include "world/world.h"

void world_ResetFake() { world_Reset(); }
void combat_ResetFake() { combat_Reset(); }
void render_ResetFake() {}
void session_ResetFake() {}
void hud_ResetFake() {}
void mission_ResetFake() {}
void fe_ResetFake() {}
void gfx_ResetFake() {}
void mnu_ResetFakeCalls() {}
