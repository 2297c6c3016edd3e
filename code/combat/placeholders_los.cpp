// Until the combat code exists its coarse segment tests meet no object, a
// seat's camera is its rider's pose.
#include "combat/combat.h"
#include "world/obj_segment.h"

int32_t los_SegmentNearestObjectHit(DCB*, int32_t, SegmentQuery* query) {
    query->hitFlag = 0;
    query->hitDist = query->length;
    return 0;
}

int32_t los_SegmentAnyObjectHit(DCB*, int32_t, SegmentQuery* query) {
    query->hitFlag = 0;
    query->hitDist = query->length;
    return 1;
}

void ewep_GetSeatCamera(FixPose* pose, DCB* person) {
    *pose = person != nullptr ? FixPose{person->pos, person->yaw, person->pitch, person->roll} : FixPose{};
}
