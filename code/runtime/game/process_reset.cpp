/*
 * Puts the program's state back by calling the subsystems' own resets one after another, from
 * core_Reset to program_Reset. It holds no state itself, so a subsystem missing from the list
 * keeps its old values.
 */
#include "runtime/game/process_reset.h"

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "frontend/menulib/menulib.h"
#include "gfx/gfx_reset.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "net/net.h"
#include "render/render.h"
#include "runtime/core_reset.h"
#include "runtime/game/program_reset.h"
#include "session/session.h"
#include "sound/audio.h"
#include "terrain/terrain.h"
#include "world/world.h"

void process_Reset() {
    core_Reset();
    gfx_Reset();
    sound_Reset();
    terrain_Reset();
    world_Reset();
    combat_Reset();
    render_Reset();
    hud_Reset();
    net_Reset();
    session_Reset();
    mission_Reset();
    mnu_Reset();
    fe_Reset();
    program_Reset();
}
