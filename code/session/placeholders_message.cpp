// Until the client's send queue exists no message goes to the host.
// On its own, so that a test can put its recording version in its place.
#include "session/session.h"

void client_QueueMessage(uint32_t, uint32_t, int32_t, uint8_t*, uint32_t) {}
