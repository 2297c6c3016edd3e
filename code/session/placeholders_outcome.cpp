// Until the host's score and mission end exist, a win adds no points and an
// end marks the outcome decided; no client hears a dialog line. On their
// own, so that a fake can record them.
#include "session/session.h"

void score_AddMissionPoints(int32_t, int32_t) {}
void mission_EndMission(int32_t) { mp_MissionOver = 1; }
void server_SendDialogLine(const char*, int32_t) {}
