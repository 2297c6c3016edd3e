// Until the seats exist a seat's camera is its rider's pose.
#include "combat/combat.h"

void ewep_GetSeatCamera(FixPose* pose, DCB* person) {
    *pose = person != nullptr ? FixPose{person->pos, person->yaw, person->pitch, person->roll} : FixPose{};
}
