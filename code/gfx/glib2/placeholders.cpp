// Until images, render targets and cube maps exist: there is nothing of
// theirs to destroy, release or make again.
#include "gfx/glib2/gsurfaces.h"

void GImage::DestroyAll() {}
void GTarget::ReleaseAllSurfaces() {}
void GTarget::RecreateAllSurfaces() {}
void GEnvCube::ReleaseAllSurfaces() {}
void GEnvCube::RecreateAllSurfaces() {}
