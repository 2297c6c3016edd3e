// Until the vehicles, missiles, flares, guns and explosives exist none acts.
// Their handlers think, aim and draw nothing, carry no network state (-1) and
// give no part matrices.
#include "combat/combat.h"

// Gives the vehicle, missile, flare, gun and explosive handlers bodies that do nothing, so they
// can be called or bound by address. They keep no state and can be called in any order. Those that
// return something answer null, -1 or 0.
void heli_ClassMessage(DCB*, int32_t, int32_t) {}
void heli_Spawn(DCB*) {}
// The pose and the object pointer behind the last argument are not written, so a caller must not
// read them as results after a null answer.
const void* heli_TargetQuery(DCB*, int32_t, FixPose*, DCB**) { return nullptr; }
int32_t heli_NetState(ObjNetIO*) { return -1; }
void heli_UpdateTick(DCB*) {}
void heli_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
void heli_PreDraw(DCB*) {}
// Null stands for no matrices; a caller has to test for it before indexing parts.
FixMatrix* heli_PartMatrices(ModelRecord*, DCB*) { return nullptr; }
void heli_AiDraw(ModelRecord*, int32_t, DCB*, int32_t) {}
void heli_AiPreDraw(DCB*) {}
void chel_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
void chel_PreDraw(DCB*) {}
void cveh_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
void cveh_PreDraw(DCB*) {}
void cpln_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
void cpln_PreDraw(DCB*) {}
const void* aiveh_TargetQuery(DCB*, int32_t, FixPose*, DCB**) { return nullptr; }
void aiveh_Update(DCB*) {}
void aiheli_Update(DCB*) {}
void aiboat_Update(DCB*) {}
void aiboat_UpdateB(DCB*) {}
void aiboat_UpdateJ(DCB*) {}
void aiplane_Update(DCB*) {}
void missile_NeverThink(DCB*, int32_t, int32_t) {}
void missile_ClearState(DCB*) {}
void missile_StingerSpawn(DCB*) {}
void missile_ArtySpawn(DCB*) {}
int32_t missile_NetState(ObjNetIO*) { return -1; }
void missile_RocketUpdate(DCB*) {}
void missile_StingerUpdate(DCB*) {}
void missile_HellfireUpdate(DCB*) {}
void missile_ArtyUpdate(DCB*) {}
void flare_AirSpawn(DCB*) {}
void flare_GroundSpawn(DCB*) {}
void flare_Update(DCB*) {}
void ewep_ClassMessage(DCB*, int32_t, int32_t) {}
void ewep_Spawn(DCB*) {}
void ewep_Update(DCB*) {}
void ewep_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}
void ewep_PreDraw(DCB*) {}
void nade_Spawn(DCB*) {}
void nade_Update(DCB*) {}
void satchel_ClassMessage(DCB*, int32_t, int32_t) {}
void satchel_Spawn(DCB*) {}
void satchel_Update(DCB*) {}
void claymore_ClassMessage(DCB*, int32_t, int32_t) {}
void claymore_Spawn(DCB*) {}
void claymore_Update(DCB*) {}
void landmine_ClassMessage(DCB*, int32_t, int32_t) {}
void landmine_Spawn(DCB*) {}
int32_t landmine_NetState(ObjNetIO*) { return -1; }
void landmine_Draw(ModelRecord*, int32_t, DCB*, int32_t) {}

// Until the pilot commands exist they take no command and leave the pose as
// it is.
int32_t heli_PilotCommand(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }
// The "pilot" row of item_PilotTable holds this hook and is also the fallback row, so definitions
// bound under an unknown name get it too.
void heli_PilotInput() {}
// Unlike item_ObjectEyePose this does not fill the pose from the object; whatever the caller put
// there beforehand remains.
void heli_PilotEyePose(DCB*, FixPose*) {}
