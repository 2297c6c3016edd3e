// Until the world code exists its entry points only record their calls. A
// tag lookup knows every tag and answers with two handlers that do nothing;
// no handler takes a player command unless a test says so. The camera's
// target only sets its mode; the camera restore sets what it restores.
#include "world/placeholders.h"

#include "runtime/game/placeholders.h"
#include "world/world.h"

WorldPlaceholderSetup world_Placeholder;
DCB world_PlaceholderSpawnPoints[kWorldPlaceholderSpawnPoints];
static DCB s_people[kDcbPeople];
DCB* dcb_People = s_people;
int32_t world_ViewFollowOn = 0;
uint32_t camera_Mode = 0;
uint32_t camera_View = 0;
BinAngle camera_Yaw = 0;
BinAngle camera_Pitch = 0;
int32_t camera_Distance = 0x10000;
FixVec camera_Position{};
int32_t world_LookOffset = 0;
uint8_t world_NodeDisplay = 0;
int32_t nodeed_Mode = 0;

void world_ResetPlaceholder() {
    world_Placeholder = WorldPlaceholderSetup{};
    for (DCB& d : world_PlaceholderSpawnPoints) d = DCB{};
    for (DCB& d : s_people) d = DCB{};
    dcb_People = s_people;
    world_ViewFollowOn = 0;
    camera_Mode = 0;
    camera_View = 0;
    camera_Yaw = 0;
    camera_Pitch = 0;
    camera_Distance = 0x10000;
    camera_Position = FixVec{};
    world_LookOffset = 0;
    world_NodeDisplay = 0;
    nodeed_Mode = 0;
}

void dcb_AllocArrays() { placeholder_Record("dcb_AllocArrays"); }
void dcb_FreeArrays() { placeholder_Record("dcb_FreeArrays"); }
void pool_InitObjectList() { placeholder_Record("pool_InitObjectList"); }
void world_InitFixedMatrices() { placeholder_Record("world_InitFixedMatrices"); }

int32_t dcb_GetIndex(const DCB* object) {
    if (object >= s_people && object < s_people + kDcbPeople) return static_cast<int32_t>(object - s_people);
    const DCB* spawn = world_PlaceholderSpawnPoints;
    if (object >= spawn && object < spawn + kWorldPlaceholderSpawnPoints)
        return kWorldPlaceholderSpawnIndex + static_cast<int32_t>(object - spawn);
    return 0;
}

void dcb_Destroy(DCB* object) { placeholder_Record("dcb_Destroy(%i)", dcb_GetIndex(object)); }

static void tag_FirstHandler() {}
static void tag_SecondHandler() {}

void objclass_BindHandlers(const char* name, ItemDef*) {
    placeholder_Record("objclass_BindHandlers(%s)", name);
}

void objclass_FindByTag(uint32_t tag, ObjHandler* first, ObjHandler* second) {
    placeholder_Record("objclass_FindByTag(%08X)", tag);
    *first = tag_FirstHandler;
    *second = tag_SecondHandler;
}

void ctrlcode_BindHandler(const char* name, ItemDef*) {
    placeholder_Record("ctrlcode_BindHandler(%s)", name);
}

int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    placeholder_Record("cmd_OfferToHandlers(%i,%i,%i,%i,%u)", command, arg1, arg2, arg3, reverse);
    return world_Placeholder.offerResult;
}

int32_t player_ClampZoom() { return world_Placeholder.zoom; }

void mission_ResetWorld() { placeholder_Record("mission_ResetWorld"); }
void animmap_FreeAll() { placeholder_Record("animmap_FreeAll"); }
void world_StepObjects(uint32_t frame) { placeholder_Record("world_StepObjects(%u)", frame); }
void world_StepSlotTable() { placeholder_Record("world_StepSlotTable"); }
void world_StepViewFollow() { placeholder_Record("world_StepViewFollow"); }
void world_Tick() { placeholder_Record("world_Tick"); }

void camera_SetTarget(DCB* object, uint32_t mode) {
    placeholder_Record("camera_SetTarget(%i,%u)", dcb_GetIndex(object), mode);
    camera_Mode = mode;
}

void camera_Restore() {
    placeholder_Record("camera_Restore");
    camera_Distance = 0x10000;
    camera_Yaw = 0;
    camera_Pitch = 0;
}

void dcb_DropCarried(DCB* object) { placeholder_Record("dcb_DropCarried(%i)", dcb_GetIndex(object)); }

int32_t dcb_GetSpawnPointCount() { return world_Placeholder.spawnPointCount; }

DCB* dcb_GetSpawnPoint(int32_t n) {
    if (n < 0 || n >= world_Placeholder.spawnPointCount || n >= kWorldPlaceholderSpawnPoints) return nullptr;
    return &world_PlaceholderSpawnPoints[n];
}

void player_NextWaypoint(int32_t step) { placeholder_Record("player_NextWaypoint(%i)", step); }
void player_NextWaypointByType(int32_t step) { placeholder_Record("player_NextWaypointByType(%i)", step); }

void nodeed_MoveDown1() { placeholder_Record("nodeed_MoveDown1"); }
void nodeed_MoveUp1() { placeholder_Record("nodeed_MoveUp1"); }
void nodeed_MoveDown15() { placeholder_Record("nodeed_MoveDown15"); }
void nodeed_MoveUp15() { placeholder_Record("nodeed_MoveUp15"); }
void nodeed_MoveDownUnit() { placeholder_Record("nodeed_MoveDownUnit"); }
void nodeed_MoveUpUnit() { placeholder_Record("nodeed_MoveUpUnit"); }
void nodeed_PreviousNode() { placeholder_Record("nodeed_PreviousNode"); }
void nodeed_NextNode() { placeholder_Record("nodeed_NextNode"); }
