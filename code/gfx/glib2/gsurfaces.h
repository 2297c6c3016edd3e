// What the layer calls of the objects that own device surfaces or screen
// tiles: images, render targets and cube maps.
#pragma once

#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gtarget.h"
