// The graphics layer's part of the process reset (process_Reset, for tests
// and fuzz targets).
#pragma once

// Every word of the layer back to its value at program start: the device
// shut down and the root object released, every material destroyed, the
// machine's own sources, the font records, the picture loader's size and
// palette, the model draws' switches and words, the texture-box table,
// the render layer's stack, scene, camera, lights and objects, and what
// the game installed: its record and the device-loss hooks.
// The object registry keeps its serials (gfx/glib2/gobject.cpp).
void gfx_Reset();
