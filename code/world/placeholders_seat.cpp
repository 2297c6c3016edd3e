// Until the seats' network requests exist no rider asks for a seat change.
// On their own, so that a test can put its recording versions in their place.
#include "world/obj_motion.h"

void seat_SendChange(DCB*, DCB*, int32_t) {}
void seat_ToggleVehicleSeat(DCB*) {}
