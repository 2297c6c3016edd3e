// Until systems attach to objects, detaching one only clears the link.
#include "particles/particles.h"
#include "world/dcb.h"

void particle_DetachFromObject(DCB* object) {
    if (object != nullptr) object->particles = nullptr;
}
