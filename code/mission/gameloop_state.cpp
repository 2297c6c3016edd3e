// The draw frame's words, and its steps over the world's objects: the
// camera target and the muzzle-flash marks.
#include "mission/gameloop_draw.h"
#include "combat/player.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/dcb.h"

// Mission lifetime.
GameLoopDrawState gameloop_Draw{};
// Process lifetime: the settings (configuration, front end, session).
GameLoopSettings gameloop_Settings{0, 0, 2, 90 << 16, 0, 0};

// These values repeat the initialisers above, detail 2 and a field of view of 90 degrees, so both
// lists must change together.
void gameloop_ResetDraw() {
    gameloop_Draw = GameLoopDrawState{};
    gameloop_Settings = GameLoopSettings{0, 0, 2, 90 << 16, 0, 0};
}

namespace {

// Object and mode must both match, so a chase view of another object still counts as a different
// camera.
int32_t cameraIs(const DCB* player, uint32_t mode) {
    return camera_State.target.object == player && camera_Mode == mode;
}

}  // namespace

void gameloop_ChooseCamera(DCB* player) {
    if (player == nullptr) return;
    // The end of the game counts as death, so a living player is moved to the chase view too.
    const int32_t dead = (player->flags & DCB_DEAD) != 0 || mission_EndState == kMissionEndStateEnded;
    if ((player->flags & DCB_NO_OUTSIDE_VIEWS) != 0) {
        // This branch returns before the mode is saved, so chosenMode, deathCamera and the orbit
        // yaw stay as they were.
        if (dead && !cameraIs(player, kCameraChase)) camera_SetTarget(player, kCameraChase);
        return;
    }
    if (dead) {
        // Saved before the camera moves, and only while deathCamera is 0: a later dead frame would
        // store the chase mode over the player's choice.
        if (player_State.deathCamera == 0) gameloop_Draw.chosenMode = camera_Mode;
        if (!cameraIs(player, kCameraChase)) camera_SetTarget(player, kCameraChase);
        // The shift is done unsigned: a setting of 512 gives 0x40000000, a quarter turn.
        camera_Yaw = static_cast<BinAngle>(static_cast<uint32_t>(gameloop_Settings.deathOrbitSetting) << 21);
        player_State.deathCamera = 1;
        return;
    }
    if (player_State.deathCamera != 0) {
        camera_SetTarget(player, gameloop_Draw.chosenMode);
        player_State.deathCamera = 0;
        // The multiplayer rule below waits for the next frame.
        return;
    }
    if (mp_IsMultiplayer && (mp_GameOptions & kGameOptionNoChase) != 0 && !cameraIs(player, kCameraEye))
        camera_SetTarget(player, kCameraEye);
}

void gameloop_StepTacticalMap(const DCB* player) {
    if (overlay_MapMode == 0) return;
    if ((player->flags & DCB_DEAD) == 0) {
        tacmap_DrawFullScreen();
        return;
    }
    // Mode 1 goes to 2 and mode 2 to 0, so the map of a dead player closes within two frames.
    overlay_MapMode = overlay_MapMode + 1 >= 3 ? 0 : overlay_MapMode + 1;
}

void gameloop_ClearMuzzleMarks() {
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) dcb_People[i].flags &= ~kMuzzleMarks;
    for (int32_t i = 0; i < dcb_ItemCount; ++i) dcb_Items[i].flags &= ~kMuzzleMarks;
}
