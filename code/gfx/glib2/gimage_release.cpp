// The release entry point of images, in a file of its own: nothing else of
// the layer calls it (the layer destroys images itself), so the program's
// tests can link a recorder of theirs in its place.
#include "gfx/glib2/gimage.h"

#include "gfx/glib2/ghw.h"

int32_t GImage::Release(GImage* image) {
    if (!IsLive(image)) return kGhwFailed;
    delete image;
    return kGhwOk;
}
