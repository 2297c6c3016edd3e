// Sight lines that answer as a test sets.
#include "fakes/los_fake.h"

#include "world/world.h"

LosFakeSetup los_Fake;

void los_ResetFake() { los_Fake = LosFakeSetup{}; }

// The two positions are ignored. Offset 0 answers levelClear; any other, negative ones included,
// answers raisedClear.
int32_t los_TestEyeLine(DCB* observer, DCB* target, const FixVec*, const FixVec*, int32_t heightOffset,
                        int32_t mode) {
    ++los_Fake.tests;
    los_Fake.lastObserver = observer;
    los_Fake.lastTarget = target;
    los_Fake.lastMode = mode;
    return heightOffset == 0 ? los_Fake.levelClear : los_Fake.raisedClear;
}
