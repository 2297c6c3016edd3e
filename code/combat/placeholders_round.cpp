// Until the thrown and placed explosives and the local player's feedback
// exist no satchel charge lies anywhere to be set off and a hit flashes
// nothing.
#include "combat/round.h"

void explo_DetonateSatchels(DCB*) {}
void player_HitFlash(DCB*, DCB*) {}
