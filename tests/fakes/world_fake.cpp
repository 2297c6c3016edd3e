// The world's entry points as the program's tests watch them: each records
// its call. A tag lookup knows every tag and answers with two handlers that
// do nothing; no handler takes a player command unless a test says so. The
// camera's target only sets its mode; the camera restore sets what it
// restores.
#include "fakes/world_fake.h"

#include "fakes/fake_log.h"
#include "world/world.h"

// Gives the program a small world made of two fixed arrays, the people and the spawn points, and
// logs the calls made on it. world_Fake holds the answers for offered commands, zoom and the
// number of spawn points. world_ResetFake must run before code uses dcb_People, since that is
// where the pointer is aimed at the people array, and before a test changes the setup, which it
// overwrites. dcb_GetIndex turns records of both arrays into the numbers seen in the log.
WorldFakeSetup world_Fake;
DCB world_FakeSpawnPoints[kWorldFakeSpawnPoints];
static DCB s_people[kDcbPeople];

void world_ResetFake() {
    world_Fake = WorldFakeSetup{};
    for (DCB& d : world_FakeSpawnPoints) d = DCB{};
    world_Reset();
    for (DCB& d : s_people) d = DCB{};
    // Set after world_Reset, so the people array is in place whatever that call leaves in the
    // pointer.
    dcb_People = s_people;
}

void dcb_AllocArrays() { fake_Record("dcb_AllocArrays"); }
void dcb_FreeArrays() { fake_Record("dcb_FreeArrays"); }
void pool_InitObjectList() { fake_Record("pool_InitObjectList"); }
void world_InitFixedMatrices() { fake_Record("world_InitFixedMatrices"); }

// Finds the number from the address by testing which array the record lies in. Any other object
// gives 0, which is also the number of the first person, so a 0 in the log does not prove that
// this person was meant.
int32_t dcb_GetIndex(const DCB* object) {
    if (object >= dcb_People && object < dcb_People + kDcbPeople)
        return static_cast<int32_t>(object - dcb_People);
    const DCB* spawn = world_FakeSpawnPoints;
    if (object >= spawn && object < spawn + kWorldFakeSpawnPoints)
        return kWorldFakeSpawnIndex + static_cast<int32_t>(object - spawn);
    return 0;
}

// Only logs the call; the record keeps its contents, so a test can still inspect it afterwards.
void dcb_Destroy(DCB* object) { fake_Record("dcb_Destroy(%i)", dcb_GetIndex(object)); }

static void tag_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
static void tag_PreDraw(DCB*) {}

void objclass_BindHandlers(const char* name, ItemDef*) { fake_Record("objclass_BindHandlers(%s)", name); }

void objclass_FindByTag(uint32_t tag, TagDrawFn* draw, TagPreDrawFn* preDraw) {
    // The tag is logged as at least eight hexadecimal digits with leading zeros, so 0x1A appears
    // as 0000001A. Expected text has to be padded the same way.
    fake_Record("objclass_FindByTag(%08X)", tag);
    *draw = tag_Draw;
    *preDraw = tag_PreDraw;
}

void ctrlcode_BindHandlers(const char* name, ItemDef*) { fake_Record("ctrlcode_BindHandlers(%s)", name); }

int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    fake_Record("cmd_OfferToHandlers(%i,%i,%i,%i,%u)", command, arg1, arg2, arg3, reverse);
    return world_Fake.offerResult;
}

// Returns the test's zoom as it stands, with no limit applied and no log line.
int32_t player_ClampZoom() { return world_Fake.zoom; }
void player_SetCurrentWeapon(int32_t slot) { fake_Record("player_SetCurrentWeapon(%i)", slot); }
void player_CycleWeapon(int32_t direction) { fake_Record("player_CycleWeapon(%i)", direction); }
void player_StepHousekeeping() { fake_Record("player_StepHousekeeping"); }
// This query and the two after it answer 0 without a log line, and no setting changes that.
uint32_t mission_GetHeaderFlags() { return 0; }
int32_t mission_GetMapValue() { return 0; }
int32_t mission_GetCharacterVariant() { return 0; }

void mission_ResetWorld() { fake_Record("mission_ResetWorld"); }
void animmap_FreeAll() { fake_Record("animmap_FreeAll"); }
void obj_SimulationPass(uint32_t frame) { fake_Record("obj_SimulationPass(%u)", frame); }
void rescue_StepAll() { fake_Record("rescue_StepAll"); }
void camera_Smooth() { fake_Record("camera_Smooth"); }
void org_UpdateAttachments() { fake_Record("org_UpdateAttachments"); }

DCB* camera_SetTarget(DCB* object, uint32_t mode) {
    fake_Record("camera_SetTarget(%i,%u)", dcb_GetIndex(object), mode);
    camera_Mode = mode;
    // Hands back the object it was given, so a caller that keeps the result holds the new target.
    return object;
}

void camera_ResetOrbit() {
    fake_Record("camera_ResetOrbit");
    camera_Distance = 0x10000;
    camera_Yaw = 0;
    camera_Pitch = 0;
}

void camera_SetListener() { fake_Record("camera_SetListener"); }
void camera_Update() { fake_Record("camera_Update"); }

int32_t dcb_DropCarried(DCB* object) {
    fake_Record("dcb_DropCarried(%i)", dcb_GetIndex(object));
    return 0;
}

int32_t dcb_GetSpawnPointCount() { return world_Fake.spawnPointCount; }

DCB* dcb_GetSpawnPoint(int32_t n) {
    // A test may set spawnPointCount above the 26 records that exist, so both limits are checked.
    // With a count of 30, n = 25 gives the last record and n = 26 gives null, although
    // dcb_GetSpawnPointCount still answers 30.
    if (n < 0 || n >= world_Fake.spawnPointCount || n >= kWorldFakeSpawnPoints) return nullptr;
    return &world_FakeSpawnPoints[n];
}

void player_NextWaypoint(int32_t step) { fake_Record("player_NextWaypoint(%i)", step); }
void player_NextWaypointByType(int32_t step) { fake_Record("player_NextWaypointByType(%i)", step); }

// This call and the ones below take no arguments and change no state, so the name in the log is
// all a test can check.
void nodeed_MoveDown1() { fake_Record("nodeed_MoveDown1"); }
void nodeed_MoveUp1() { fake_Record("nodeed_MoveUp1"); }
void nodeed_MoveDown15() { fake_Record("nodeed_MoveDown15"); }
void nodeed_MoveUp15() { fake_Record("nodeed_MoveUp15"); }
void nodeed_MoveDownUnit() { fake_Record("nodeed_MoveDownUnit"); }
void nodeed_MoveUpUnit() { fake_Record("nodeed_MoveUpUnit"); }
void nodeed_PreviousNode() { fake_Record("nodeed_PreviousNode"); }
void nodeed_NextNode() { fake_Record("nodeed_NextNode"); }
