// The mouse during play: the command map's while it is open, nothing under
// an in-game menu, the fire button's frame, then the mouse bindings.
#include "combat/player.h"
#include "combat/wpn_state.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_sample.h"
#include "runtime/sys_mouse.h"
#include "world/world.h"

void player_OnMouse(uint32_t event, uint32_t) {
    if (cmap_Open != 0) {
        if (event == MOUSE_MOVE || event == MOUSE_LEFT_DOWN) {
            cmap_OnMouse(event);
            return;
        }
        if (event == MOUSE_RIGHT_DOWN || event == MOUSE_MIDDLE_DOWN) return;
    }
    if (fe_IsInGameMenuOpen() != 0) return;
    if (event == MOUSE_RIGHT_DOWN) {
        const DCB* object = dcb_Resolve(player_State.object);
        const WeaponSlot* slot = object != nullptr ? object->weapon : nullptr;
        player_State.fireButtonFrame = slot != nullptr && slot->type != nullptr && wpn_IsReadyToFire(slot) != 0
                                           ? static_cast<uint32_t>(gameloop_FrameCount)
                                           : 0;
    }
    if (event == MOUSE_MOVE) return;
    input_MouseEventToBindings(event);
}
