// Until the particle systems keep their emitters' positions and spawned
// systems exist to end, a system is moved nowhere and told of no end. A
// file of its own, so a test's fake of the shell's entry points may or may
// not stand in for it.
#include "particles/particles.h"

void particle_SetSystemPosition(ParticleSystem*, const FixVec*) {}
void particle_SetDeathCallback(ParticleSystem*, ParticleEndFn, uintptr_t) {}
