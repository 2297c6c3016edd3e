// The world's tests run the real world code: the reset that the fakes'
// process reset calls for the world is the world's own.
#include "fakes/world_fake.h"

void world_ResetFake() { world_Reset(); }

