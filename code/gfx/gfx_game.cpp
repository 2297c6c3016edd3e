// The record of what the layer reads of the game.
#include "gfx/gfx_game.h"

GfxGame gfx_Game;

void gfx_InstallGame(const GfxGame& game) {
    gfx_Game = game;
    // A table without its values reads as none.
    if (gfx_Game.registers == nullptr || gfx_Game.registerCount < 0) gfx_Game.registerCount = 0;
}

void gfx_ResetGame() { gfx_Game = GfxGame{}; }
