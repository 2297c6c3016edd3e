// The world's fixture in the world's own test programs, with the fakes of
// its neighbours that those tests watch.
#pragma once

#include "fakes/ai_fake.h"
#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "world_fixture.h"
