// Until images exist: there is nothing of theirs to destroy.
#include "gfx/glib2/gsurfaces.h"

void GImage::DestroyAll() {}
