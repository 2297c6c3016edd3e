// The seats: a rider's links to the object it rides.
#include "world/obj_motion.h"
#include "world/world.h"

int32_t seat_DetachRider(DCB* person, DCB* object) {
    if (person != nullptr) {
        person->vehicle = nullptr;
        person->seatIndex = 0;
    }
    if (object != nullptr) object->carrier = DcbRef{};
    return 1;
}
