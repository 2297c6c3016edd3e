// Until the hull tests exist a round's segment meets no object and no
// person.
#include "combat/hull.h"

int32_t round_TraceObjects(DCB*, int32_t, RoundQuery*, int32_t) { return 1; }
int32_t round_TracePeople(RoundQuery*, int32_t) { return 1; }
