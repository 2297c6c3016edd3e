// The environment cubes freed, in a file of its own: the program's tests
// link a recorder of theirs in its place.
#include "gfx/gsys.h"

void gsys_FreeEnvCubes() {
    for (GEnvCube** slot : {&gsys_Objects.sceneCube, &gsys_Objects.skyCube, &gsys_Objects.normalCube}) {
        if (GEnvCube::IsLive(*slot)) delete *slot;
        *slot = nullptr;
    }
}
