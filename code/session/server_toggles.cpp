// The host console's toggles: the last game and the locked game.
#include "session/session.h"

// Connection lifetime: the host's toggles as they stand.
static int32_t s_lastGame = 0;
static int32_t s_locked = 0;

int32_t server_ToggleLastGame() { return s_lastGame ^= 1; }

int32_t server_ToggleLocked() { return s_locked ^= 1; }

void server_ResetToggles() { s_lastGame = s_locked = 0; }
