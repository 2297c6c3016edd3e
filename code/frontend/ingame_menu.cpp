// The in-game menu over a running mission: open from its opening to its
// closing.
#include "frontend/frontend.h"

// Mission lifetime: open from its opening to its closing.
static int32_t s_inGameMenuOpen = 0;

void fe_OpenInGameMenu(const char*, void (*)()) { s_inGameMenuOpen = 1; }
void fe_CloseInGameMenu() { s_inGameMenuOpen = 0; }
int32_t fe_IsInGameMenuOpen() { return s_inGameMenuOpen; }
void fe_ResetInGameMenu() { s_inGameMenuOpen = 0; }
