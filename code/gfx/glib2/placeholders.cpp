// Until render targets and cube maps exist: there is nothing of theirs to
// release or make again.
#include "gfx/glib2/gsurfaces.h"

void GTarget::ReleaseAllSurfaces() {}
void GTarget::RecreateAllSurfaces() {}
void GEnvCube::ReleaseAllSurfaces() {}
void GEnvCube::RecreateAllSurfaces() {}
