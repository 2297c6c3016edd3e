// Until the thrown and placed explosives exist no satchel charge lies
// anywhere to be set off.
#include "combat/round.h"

void explo_DetonateSatchels(DCB*) {}
