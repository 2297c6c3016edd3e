// The overlay entries the program shell binds to its commands and screens.
#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/overlay.h"
#include "runtime/sys_mouse.h"
#include "session/session.h"
#include "sound/audio.h"
#include "world/dcb.h"

namespace {

// Thin entries that forward box drawing and screenshots, plus the command map toggle, which flips
// cmap_Open first and then picks tab and sound from the new state.
constexpr uint32_t kFlagsBriefingOnly = 0x1000000;
constexpr int32_t kTabMap = 0;
constexpr int32_t kTabMission = 4;

}  // namespace

void stdbox_Draw(Canvas* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title,
                 int32_t alpha) {
    stdbox_DrawEx(canvas, x1, y1, x2, y2, title, alpha);
}

void game_SaveScreenshot() { screenshot_Save(); }

void cmap_Toggle() {
    cmap_Open = !cmap_Open;
    if (cmap_Open) {
        // Compares the whole flag word: any further bit set beside 0x1000000 selects the map tab,
        // unless the start delay still runs.
        const bool mission = (player_LocalObject != nullptr && player_LocalObject->flags == kFlagsBriefingOnly) ||
                             client_GetStartDelayLeft() != 0;
        cmap_SetTab(mission ? kTabMission : kTabMap);
        sound_Play2D(sound_MapOpenEntry);
    } else {
        sound_Play2D(sound_MapCloseEntry);
    }
    // Runs on opening and closing alike.
    sys_DrainMouse();
}
