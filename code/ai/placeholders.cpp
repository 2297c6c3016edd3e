// Until the AI exists its entry points only record their calls.
#include "runtime/game/placeholders.h"
#include "ai/ai.h"

void ainode_FreeAll() { placeholder_Record("ainode_FreeAll"); }
void ainode_FreePathSearch() { placeholder_Record("ainode_FreePathSearch"); }

int32_t wingman_OpenMenu(DCB*) {
    placeholder_Record("wingman_OpenMenu");
    return 0;
}
