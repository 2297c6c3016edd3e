// Until the placed explosives exist there is no satchel charge to set off.
#include "combat/round.h"

void explo_DetonateSatchels(DCB*) {}
