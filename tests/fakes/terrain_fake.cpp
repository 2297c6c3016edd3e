// The terrain's entry points as the program's tests watch them: each records
// its call.
#include "fakes/fake_log.h"
#include "terrain/polytrn_life.h"

void polytrn_FrameTick() { fake_Record("polytrn_FrameTick"); }
void polytrn_FreeTextures() { fake_Record("polytrn_FreeTextures"); }
void polytrn_ReleaseDeviceBuffers() { fake_Record("polytrn_ReleaseDeviceBuffers"); }
void polytrn_ReleaseRenderTargets() { fake_Record("polytrn_ReleaseRenderTargets"); }
void polytrn_EndLevel() { fake_Record("polytrn_EndLevel"); }
void polytrn_ReleaseDeviceObjects() { fake_Record("polytrn_ReleaseDeviceObjects"); }
void polytrn_CreateDeviceObjects() { fake_Record("polytrn_CreateDeviceObjects"); }
