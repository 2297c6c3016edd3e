// Until the rest of the world code exists its entry points do the least needed.
// No handler takes a player command; no action has a delayed follow-up; no
// kill zone or door moves and nobody is placed in a seat; no soldier has a
// start state to reset. The class, control and tag handlers of the world's
// rows do nothing and draw nothing.
#include "world/action.h"
#include "world/dcb_manage.h"
#include "world/group.h"
#include "world/obj_motion.h"
#include "world/world.h"

void pool_InitObjectList() {}

int32_t cmd_OfferToHandlers(int32_t, int32_t, int32_t, int32_t, uint32_t) { return 0; }

// The mission header's words the local player reads: no flags, no map
// value, the first character variant.
uint32_t mission_GetHeaderFlags() { return 0; }
int32_t mission_GetMapValue() { return 0; }
int32_t mission_GetCharacterVariant() { return 0; }

void rescue_StepAll() {}
void org_UpdateAttachments() {}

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

void org_UpdateOrg0(DCB*) {}
void org_UpdateSoldier(DCB*) {}
void org_UpdatePlayerControlled(DCB*) {}
void objclass_TgrpMessage(DCB*, int32_t, int32_t) {}
void objclass_TgrpSpawn(DCB*) {}
void objclass_NullMessage(DCB*, int32_t, int32_t) {}
void objclass_Bld2Message(DCB*, int32_t, int32_t) {}
void objclass_CranMessage(DCB*, int32_t, int32_t) {}
void objclass_LocoMessage(DCB*, int32_t, int32_t) {}
void objclass_OrgMessage(DCB*, int32_t, int32_t) {}
void objclass_PlyrMessage(DCB*, int32_t, int32_t) {}
void objclass_BrrlMessage(DCB*, int32_t, int32_t) {}
void objclass_SchgMessage(DCB*, int32_t, int32_t) {}
void objclass_IbomMessage(DCB*, int32_t, int32_t) {}
void objclass_SmokMessage(DCB*, int32_t, int32_t) {}
void objclass_EnvsMessage(DCB*, int32_t, int32_t) {}
void objclass_SlgtMessage(DCB*, int32_t, int32_t) {}
void objclass_TreeMessage(DCB*, int32_t, int32_t) {}
void objclass_Ele0Message(DCB*, int32_t, int32_t) {}
void objclass_SgulMessage(DCB*, int32_t, int32_t) {}
void objclass_PrnhMessage(DCB*, int32_t, int32_t) {}
void objclass_GnrcMessage(DCB*, int32_t, int32_t) {}
void objclass_GnrlMessage(DCB*, int32_t, int32_t) {}
void objclass_Gnl2Message(DCB*, int32_t, int32_t) {}
void objclass_BldgMessage(DCB*, int32_t, int32_t) {}
void objclass_PengMessage(DCB*, int32_t, int32_t) {}
void objclass_FlagMessage(DCB*, int32_t, int32_t) {}
void objclass_TowrMessage(DCB*, int32_t, int32_t) {}
void objclass_TargetMessage(DCB*, int32_t, int32_t) {}
void obj_DoorCommand(DCB*, int32_t, int32_t) {}
void obj_FindSupportBelow(DCB*) {}
void org_StartSoldier(DCB*) {}
void org_StartPlayerPerson(DCB*) {}
const void* org_GetTargetPose(DCB*, int32_t, FixPose*, DCB**) { return nullptr; }
int32_t objnet_Org(ObjNetIO*) { return -1; }
int32_t objnet_Plyr(ObjNetIO*) { return -1; }
int32_t objnet_Slgt(ObjNetIO*) { return -1; }
int32_t objnet_Sgul(ObjNetIO*) { return -1; }
int32_t objnet_Prnh(ObjNetIO*) { return -1; }
int32_t objnet_Peng(ObjNetIO*) { return -1; }
void ctrl_UpdateCarriage(DCB*) {}
void ctrl_UpdateLocomotive(DCB*) {}
void ctrl_UpdateSearchlight(DCB*) {}
void ctrl_UpdateElevator(DCB*) {}
void ctrl_UpdateGull(DCB*) {}
void ctrl_UpdatePiranha(DCB*) {}
void ctrl_UpdatePenguin(DCB*) {}
void ctrl_UpdateDoorModel(DCB*) {}
void ctrl_FallTowerPart(DCB*) {}
void tagcls_DrawTgrp(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawGnrc(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawBldg(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawEwpn(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawBone(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawPwp0(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawDoor(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawTree(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_DrawBfst(ModelRecord*, int32_t, DCB*, int32_t) {}
void tagcls_BonePreDraw(DCB*) {}
void obj_SetModelCtrlRegs(DCB*) {}
void kz_RunKillZones() {}
void door_StepRecord(DoorRecord*) {}
void seat_PlaceRider(DCB*, DCB*) {}

// The soldier's start state: nothing to reset.
void org_ResetAtSpawn(DCB*, int32_t) {}

int32_t model_PartTypeByName(const char*) { return 0; }

void action_QueueDelayed(ActionRecord*, WeaponSlot*) {}
