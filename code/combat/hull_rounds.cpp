// The rounds' trace as the flight step asks it, with or without the
// one-way rule.
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"

int32_t round_TraceObjects(DCB* first, int32_t count, RoundQuery* q, int32_t oneWayRule) {
    const HullRule rule{true, oneWayRule ? kSidesOneWayRule : kSidesFrontOnly, true, false, false};
    return hull_TraceRound(first, count, q, rule, 0);
}
