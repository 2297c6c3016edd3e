// The host's score-timer record, zeroed when a mission is left.
#include "session/session.h"

void score_ClearTimer(ScoreTimer* record) { *record = ScoreTimer{}; }
