// The prediction and wide forms of the rounds' trace: objects met within
// 128 units of the query box in x and y, faces one way or both.
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"

namespace {

// Prediction reaches 128 units past the query box in x and y.
constexpr int32_t kPredictGrow = 128 << 16;

}  // namespace

int32_t round_PredictTraceObjects(DCB* first, int32_t count, RoundQuery* q) {
    return hull_TraceRound(first, count, q, HullRule{true, kSidesFrontOnly, true, false, false},
                           kPredictGrow);
}

int32_t round_PredictTraceObjectsTwoSided(DCB* first, int32_t count, RoundQuery* q) {
    return hull_TraceRound(first, count, q, HullRule{true, kSidesBoth, true, false, false}, kPredictGrow);
}

int32_t round_TraceObjectsWide(DCB* first, int32_t count, RoundQuery* q) {
    return hull_TraceRound(first, count, q, HullRule{true, kSidesBoth, false, false, false}, kPredictGrow);
}
