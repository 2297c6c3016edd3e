// The whole process back to its start, for tests and fuzz targets: each
// test or input begins where the program begins. The product itself never
// calls it.
#pragma once

// Every subsystem's reset, from the bottom up: the core (core_Reset), the
// graphics layer (gfx_Reset), the game's subsystems, the program
// (program_Reset). What they took is given back (heaps, devices, files),
// but a running timer is left running and an open window open, and the
// platform layer keeps its own state. The AI and the particle effects hold
// no words yet.
void process_Reset();
