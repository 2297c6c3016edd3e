// Until the world code exists its entry points do the least their callers
// need: a tag lookup knows every tag and answers with two handlers that do
// nothing; no handler takes a player command; there are no spawn points; the
// camera's target only sets its mode and the camera restore sets what it
// restores.
#include "world/world.h"

void dcb_AllocArrays() {}
void dcb_FreeArrays() {}
void pool_InitObjectList() {}
void world_InitFixedMatrices() {}

int32_t dcb_GetIndex(const DCB* object) {
    if (object >= dcb_People && object < dcb_People + kDcbPeople)
        return static_cast<int32_t>(object - dcb_People);
    return 0;
}

void dcb_Destroy(DCB*) {}

static void tag_FirstHandler() {}
static void tag_SecondHandler() {}

void objclass_BindHandlers(const char*, ItemDef*) {}

void objclass_FindByTag(uint32_t, ObjHandler* first, ObjHandler* second) {
    *first = tag_FirstHandler;
    *second = tag_SecondHandler;
}

void ctrlcode_BindHandler(const char*, ItemDef*) {}
int32_t cmd_OfferToHandlers(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
int32_t player_ClampZoom() { return 2; }

void mission_ResetWorld() {}
void animmap_FreeAll() {}
void world_StepObjects(uint32_t) {}
void world_StepSlotTable() {}
void world_StepViewFollow() {}
void world_Tick() {}

void camera_SetTarget(DCB*, uint32_t mode) { camera_Mode = mode; }

void camera_Restore() {
    camera_Distance = 0x10000;
    camera_Yaw = 0;
    camera_Pitch = 0;
}

void dcb_DropCarried(DCB*) {}
int32_t dcb_GetSpawnPointCount() { return 0; }
DCB* dcb_GetSpawnPoint(int32_t) { return nullptr; }

void player_NextWaypoint(int32_t) {}
void player_NextWaypointByType(int32_t) {}

void nodeed_MoveDown1() {}
void nodeed_MoveUp1() {}
void nodeed_MoveDown15() {}
void nodeed_MoveUp15() {}
void nodeed_MoveDownUnit() {}
void nodeed_MoveUpUnit() {}
void nodeed_PreviousNode() {}
void nodeed_NextNode() {}

// Until the register table exists no name is known; the values stay zero.
int32_t ctrlreg_Values[kCtrlRegCount];
int32_t ctrlreg_FindIndex(const char*) { return 0; }
