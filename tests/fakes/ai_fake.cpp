// The AI's entry points as the program's tests watch them: each records its
// call.
#include "ai/ai.h"
#include "fakes/fake_log.h"

void ainode_FreeAll() { fake_Record("ainode_FreeAll"); }
void ainode_FreePathSearch() { fake_Record("ainode_FreePathSearch"); }

int32_t wingman_OpenMenu(DCB*) {
    fake_Record("wingman_OpenMenu");
    return 0;
}
