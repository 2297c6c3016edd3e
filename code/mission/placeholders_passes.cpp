// Stand-ins for the loading sequence's post-load passes until they are built.
#include "mission/mission_passes.h"

void mission_BindObjectDefinitions(int32_t) {}
void mission_AttachObjectEffects() {}
void obj_AttachDefinitionEffect(DCB*) {}
void mission_CreateModelLights() {}
void mission_NameSpecialObjects() {}
void mission_IndexBreakableParts() {}
void mission_SetGoalSideFlags(uint32_t*) {}
