// The graphics layer's interface, where the rest of the program looks for it.
#pragma once

#include "gfx/glib2/ghw.h"
