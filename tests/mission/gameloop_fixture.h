// The Game Loop's draw step on the null executor behind the recorder: one
// person for the local player, a 640 x 480 canvas, and every word the draw
// frame reads put back afterwards.
#pragma once

#include <cstddef>

#include "combat/combat.h"
#include "combat/player.h"
#include "ghw_fixture.h"
#include "hud/canvas.h"
#include "hud/hud.h"
#include "mission/gameloop_draw.h"
#include "mission/mission.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/dcb.h"

class GameLoopDrawFixture : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        Open();
        dcb_AllocArrays();
        dcb_PeopleCount = 1;
        canvas_Main.width = 640;
        canvas_Main.height = 480;
        gameloop_ResetDraw();
        player_Reset();
        camera_Reset();
    }
    void TearDown() override {
        player_LocalObject = nullptr;
        player_BinocularsView = 0;
        overlay_MapMode = 0;
        hud_FlashLevel = 0;
        save_LoadPending = 0;
        mp_IsMultiplayer = 0;
        mp_IsHost = 1;
        mp_LocalOutput = 1;
        state_ResetClockAfterDraw = 0;
        gameloop_DrawnFrames = 0;
        gameloop_DrawnSinceStep = 0;
        camera_Reset();
        camera_Mode = 0;
        gameloop_ResetDraw();
        player_Reset();
        canvas_Main = Canvas{};
        dcb_PeopleCount = 0;
        dcb_FreeArrays();
        GhwTest::TearDown();
    }
    size_t Presents() const {
        size_t n = 0;
        for (const gfx8::rec::Entry& e : Calls()) n += e.method == gfx8::Method::Present;
        return n;
    }
};
