// Until the client's death handling exists a kill only takes the hit points.
#include "session/session.h"
#include "world/dcb.h"

void client_KillPersonByIndex(int32_t index, int32_t, int32_t) {
    if (DCB* object = dcb_FromIndex(index)) object->hitPoints = 0;
}
