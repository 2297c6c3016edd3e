// Until images can be loaded there are none to release: releasing none
// fails, any other answers done.
#include "gfx/glib2/gsurfaces.h"

int32_t GImage::Release(GImage* image) { return image == nullptr ? -1 : 0; }
