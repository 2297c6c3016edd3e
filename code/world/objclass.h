// The class, tag and control-code tables: every definition's behaviour,
// found by its class code ("ai_function"), its drawing tag
// ("render_function") and its control code ("move_function").
//
// Codes compare ignoring case and whole (a code that merely begins with a
// table code does not match it); the vehicle rows are searched first, then
// the general rows, and row 0 of the general table is the default. Tags are
// four characters packed with the first in the top byte and compare
// exactly.
#pragma once

#include <cstdint>

#include "world/objclass_types.h"

struct ItemDef;

struct ObjClassRow {
    char code[8];  // at most 7 characters, zero-padded
    ObjMessageFn message;
    ObjSpawnFn spawn;
    ObjTargetFn target;
    ObjNetStateFn netState;
};
struct CtrlCodeRow {
    char code[8];
    CtrlUpdateFn update;
    CtrlTickFn tick;
};
struct TagClassRow {
    uint32_t tag;
    TagDrawFn draw;
    TagPreDrawFn preDraw;
    TagPartMatricesFn partMatrices;
};

// The six tables, each with its row count.
extern const ObjClassRow objclass_VehicleRows[];
extern const int32_t objclass_VehicleRowCount;
extern const ObjClassRow objclass_Rows[];
extern const int32_t objclass_RowCount;
extern const CtrlCodeRow ctrlcode_VehicleRows[];
extern const int32_t ctrlcode_VehicleRowCount;
extern const CtrlCodeRow ctrlcode_Rows[];
extern const int32_t ctrlcode_RowCount;
extern const TagClassRow tagclass_VehicleRows[];
extern const int32_t tagclass_VehicleRowCount;
extern const TagClassRow tagclass_Rows[];
extern const int32_t tagclass_RowCount;

// The row of a code or tag, as the binders find it.
const ObjClassRow* objclass_FindRow(const char* code);
const CtrlCodeRow* ctrlcode_FindRow(const char* code);
const TagClassRow* tagclass_FindRow(uint32_t tag);
// A tag of four characters, the first in the top byte.
inline uint32_t tagclass_Pack(const char* c) {
    const auto* b = reinterpret_cast<const uint8_t*>(c);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// The binders of the definition-binding pass: the four class functions, and
// update and tick.
void objclass_BindHandlers(const char* code, ItemDef* definition);
void ctrlcode_BindHandlers(const char* code, ItemDef* definition);
// The draw and pre-draw functions of a packed tag; its part-matrix function.
void objclass_FindByTag(uint32_t tag, TagDrawFn* draw, TagPreDrawFn* preDraw);
TagPartMatricesFn objclass_FindPartMatrixFn(uint32_t tag);

// The control updates of the person codes, which the person extension's
// team choice compares with an object's controlUpdate.
void org_UpdateOrg0(DCB* object);
void org_UpdateSoldier(DCB* object);
void org_UpdatePlayerControlled(DCB* object);

// The handlers of the world's own rows.
void objclass_TgrpMessage(DCB* object, int32_t code, int32_t argument);
void objclass_TgrpSpawn(DCB* object);
void objclass_NullMessage(DCB* object, int32_t code, int32_t argument);
void objclass_Bld2Message(DCB* object, int32_t code, int32_t argument);
void objclass_CranMessage(DCB* object, int32_t code, int32_t argument);
void objclass_LocoMessage(DCB* object, int32_t code, int32_t argument);
void objclass_OrgMessage(DCB* object, int32_t code, int32_t argument);
void objclass_PlyrMessage(DCB* object, int32_t code, int32_t argument);
void objclass_BrrlMessage(DCB* object, int32_t code, int32_t argument);
void objclass_SchgMessage(DCB* object, int32_t code, int32_t argument);
void objclass_IbomMessage(DCB* object, int32_t code, int32_t argument);
void objclass_SmokMessage(DCB* object, int32_t code, int32_t argument);
void objclass_EnvsMessage(DCB* object, int32_t code, int32_t argument);
void objclass_SlgtMessage(DCB* object, int32_t code, int32_t argument);
void objclass_TreeMessage(DCB* object, int32_t code, int32_t argument);
void objclass_Ele0Message(DCB* object, int32_t code, int32_t argument);
void objclass_SgulMessage(DCB* object, int32_t code, int32_t argument);
void objclass_PrnhMessage(DCB* object, int32_t code, int32_t argument);
void objclass_GnrcMessage(DCB* object, int32_t code, int32_t argument);
void objclass_GnrlMessage(DCB* object, int32_t code, int32_t argument);
void objclass_Gnl2Message(DCB* object, int32_t code, int32_t argument);
void objclass_BldgMessage(DCB* object, int32_t code, int32_t argument);
void objclass_PengMessage(DCB* object, int32_t code, int32_t argument);
void objclass_FlagMessage(DCB* object, int32_t code, int32_t argument);
void objclass_TowrMessage(DCB* object, int32_t code, int32_t argument);
void objclass_TargetMessage(DCB* object, int32_t code, int32_t argument);
void obj_DoorCommand(DCB* object, int32_t code, int32_t argument);
void obj_FindSupportBelow(DCB* object);
void org_StartSoldier(DCB* person);
void org_StartPlayerPerson(DCB* person);
const void* org_GetTargetPose(DCB* object, int32_t argument, FixPose* pose, DCB** target);
int32_t objnet_Org(ObjNetIO* io);
int32_t objnet_Plyr(ObjNetIO* io);
int32_t objnet_Slgt(ObjNetIO* io);
int32_t objnet_Sgul(ObjNetIO* io);
int32_t objnet_Prnh(ObjNetIO* io);
int32_t objnet_Peng(ObjNetIO* io);
void ctrl_UpdateEnvSound(DCB* object);
void ctrl_UpdateCarriage(DCB* object);
void ctrl_UpdateLocomotive(DCB* object);
void ctrl_UpdateSearchlight(DCB* object);
void ctrl_UpdateElevator(DCB* object);
void ctrl_UpdateGull(DCB* object);
void ctrl_UpdatePiranha(DCB* object);
void ctrl_UpdateParachute(DCB* object);
void ctrl_UpdatePenguin(DCB* object);
void ctrl_UpdateDoorModel(DCB* object);
void ctrl_FallTowerPart(DCB* object);
void ctrl_RideSupport(DCB* object);
void ctrl_UpdatePfx(DCB* object);
void tagcls_DrawTgrp(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawGnrc(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawBldg(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawEwpn(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawBone(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawPwp0(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawDoor(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawTree(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_DrawBfst(ModelRecord* model, int32_t word, DCB* object, int32_t level);
void tagcls_BonePreDraw(DCB* object);
FixMatrix* tagcls_GnrcPartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_TgrpPartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_BldgPartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_EwpnPartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_BonePartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_DoorPartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_TreePartMatrices(ModelRecord* model, DCB* object);
FixMatrix* tagcls_BfstPartMatrices(ModelRecord* model, DCB* object);
