// The terrain's entry points as the program's tests watch them: each records
// its call.
#include "fakes/fake_log.h"
#include "terrain/terrain.h"

void terrain_StepFrame() { fake_Record("terrain_StepFrame"); }
void terrain_ReleaseStep1() { fake_Record("terrain_ReleaseStep1"); }
void terrain_ReleaseStep2() { fake_Record("terrain_ReleaseStep2"); }
void terrain_ReleaseStep3() { fake_Record("terrain_ReleaseStep3"); }
void terrain_Unload() { fake_Record("terrain_Unload"); }
void polytrn_ReleaseDeviceObjects() { fake_Record("polytrn_ReleaseDeviceObjects"); }
void polytrn_CreateDeviceObjects() { fake_Record("polytrn_CreateDeviceObjects"); }
