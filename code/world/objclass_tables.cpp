// The six behaviour tables, their look-ups and the binders.
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "mission/mission.h"
#include "runtime/ascii.h"
#include "world/objclass.h"

namespace {

// A pilot code that lies past the counted vehicle rows and is never found.
constexpr int32_t kVehicleCtrlRows = 15;

// A tag of the table, packed as tagclass_Pack packs a definition's.
constexpr uint32_t tag(const char (&c)[5]) {
    // The five-character array admits just four letters and the terminator, so a literal of
    // another length does not compile. Going through uint8_t keeps a negative char from spreading
    // its sign over the other bytes. For example, "wrhk" packs to 0x7772686B.
    return uint32_t{static_cast<uint8_t>(c[0])} << 24 | uint32_t{static_cast<uint8_t>(c[1])} << 16 |
           uint32_t{static_cast<uint8_t>(c[2])} << 8 | uint32_t{static_cast<uint8_t>(c[3])};
}

// Typed names of the shared no-ops, one per slot.
constexpr ObjMessageFn kNopMessage = sys_Nop;
// sys_Nop is overloaded, and the pointer type on the left selects the overload that fits the slot.
constexpr ObjTargetFn kNopTarget = sys_Nop;
constexpr CtrlUpdateFn kNopUpdate = sys_Nop;
constexpr TagPreDrawFn kNopPreDraw = sys_Nop;
// A callable function that answers null, meaning no matrices; the slot itself is not null.
constexpr TagPartMatricesFn kZeroMatrices = sys_ReturnZero;

// A code of at most 7 characters matches a whole name ignoring case.
bool code_Matches(const char (&rowCode)[8], const char* code) {
    // Case does not count, so the row spelled "CHel" also answers to "chel".
    return ascii_SameIgnoringCase(rowCode, code);
}

// Serves both row types that carry a code, the class rows and the control rows. The result is
// never null and points into a constant table, so callers use it without a test and must not free
// it. Within a table the first matching row wins.
template <typename Row>
const Row* row_Find(const Row* vehicle, int32_t vehicleCount, const Row* general, int32_t generalCount,
                    const char* code) {
    // A null code has to leave here, before the comparisons below would read it.
    if (code == nullptr) return &general[0];
    // The vehicle rows come first, so a code added to both tables would resolve to its vehicle
    // row.
    for (int32_t i = 0; i < vehicleCount; ++i)
        if (code_Matches(vehicle[i].code, code)) return &vehicle[i];
    for (int32_t i = 0; i < generalCount; ++i)
        if (code_Matches(general[i].code, code)) return &general[i];
    // An unknown code is not reported; it quietly takes row 0, the "null" row in both general
    // tables.
    return &general[0];
}

}  // namespace

// A nullptr slot means the class has no such function, while kNopMessage fills the slot with a
// function that can be called and does nothing, as the flares have it.
const ObjClassRow objclass_VehicleRows[] = {
    {"wrhk", heli_ClassMessage, heli_Spawn, heli_TargetQuery, heli_NetState},
    {"CHel", aiheli_ClassMessage, aiheli_Spawn, aiveh_TargetQuery, aiveh_NetState},
    {"tgrp", objclass_TgrpMessage, objclass_TgrpSpawn, nullptr, nullptr},
    {"rokt", missile_NeverThink, missile_ClearState, nullptr, missile_NetState},
    {"stng", missile_NeverThink, missile_StingerSpawn, nullptr, missile_NetState},
    {"hlfr", missile_NeverThink, missile_ClearState, nullptr, missile_NetState},
    {"arty", missile_NeverThink, missile_ArtySpawn, nullptr, missile_NetState},
    {"cveh", aiveh_ClassMessage, aiveh_Spawn, aiveh_TargetQuery, aiveh_NetState},
    {"cbot", aiveh_ClassMessage, aiveh_Spawn, aiveh_TargetQuery, aiveh_NetState},
    {"cpln", aiheli_ClassMessage, aiheli_Spawn, aiveh_TargetQuery, aiveh_NetState},
    {"ctrn", aiveh_ClassMessage, aiveh_Spawn, aiveh_TargetQuery, aiveh_NetState},
    {"aflr", kNopMessage, flare_AirSpawn, nullptr, nullptr},
    {"gflr", kNopMessage, flare_GroundSpawn, nullptr, nullptr},
};
// Taken from the array itself, so a row added above is counted without further change.
const int32_t objclass_VehicleRowCount = sizeof objclass_VehicleRows / sizeof objclass_VehicleRows[0];

// The "null" row must stay first, since row_Find returns row 0 for a null or unknown code. The
// "nade" row has no message handler, so a bound definition's message can be null.
const ObjClassRow objclass_Rows[] = {
    {"null", objclass_NullMessage, nullptr, nullptr, nullptr},
    {"bld2", objclass_Bld2Message, nullptr, nullptr, nullptr},
    {"cran", objclass_CranMessage, nullptr, nullptr, nullptr},
    {"loco", objclass_LocoMessage, nullptr, nullptr, nullptr},
    {"org0", objclass_OrgMessage, org_StartSoldier, org_GetTargetPose, objnet_Org},
    {"org1", objclass_OrgMessage, org_StartSoldier, org_GetTargetPose, objnet_Org},
    {"plyr", objclass_PlyrMessage, org_StartPlayerPerson, org_GetTargetPose, objnet_Plyr},
    {"brrl", objclass_BrrlMessage, nullptr, nullptr, nullptr},
    {"schg", objclass_SchgMessage, nullptr, nullptr, nullptr},
    {"ibom", objclass_IbomMessage, nullptr, nullptr, nullptr},
    {"smok", objclass_SmokMessage, nullptr, nullptr, nullptr},
    {"envs", objclass_EnvsMessage, nullptr, nullptr, nullptr},
    {"ewep", ewep_ClassMessage, ewep_Spawn, kNopTarget, objnet_Org},
    {"slgt", objclass_SlgtMessage, nullptr, nullptr, objnet_Slgt},
    {"tree", objclass_TreeMessage, nullptr, nullptr, nullptr},
    {"ele0", objclass_Ele0Message, nullptr, nullptr, objnet_Org},
    {"sgul", objclass_SgulMessage, nullptr, nullptr, objnet_Sgul},
    {"prnh", objclass_PrnhMessage, nullptr, nullptr, objnet_Prnh},
    {"gnrc", objclass_GnrcMessage, obj_FindSupportBelow, nullptr, nullptr},
    {"gnrl", objclass_GnrlMessage, obj_FindSupportBelow, nullptr, nullptr},
    {"gnl2", objclass_Gnl2Message, obj_FindSupportBelow, nullptr, nullptr},
    {"bldg", objclass_BldgMessage, nullptr, nullptr, nullptr},
    {"peng", objclass_PengMessage, nullptr, nullptr, objnet_Peng},
    {"flag", objclass_FlagMessage, nullptr, nullptr, objnet_Org},
    {"door", obj_DoorCommand, nullptr, nullptr, nullptr},
    {"towr", objclass_TowrMessage, nullptr, nullptr, nullptr},
    {"target", objclass_TargetMessage, nullptr, nullptr, nullptr},
    {"nade", nullptr, nade_Spawn, nullptr, nullptr},
    {"schl", satchel_ClassMessage, satchel_Spawn, nullptr, nullptr},
    {"clym", claymore_ClassMessage, claymore_Spawn, nullptr, nullptr},
    {"lndm", landmine_ClassMessage, landmine_Spawn, nullptr, landmine_NetState},
};
const int32_t objclass_RowCount = sizeof objclass_Rows / sizeof objclass_Rows[0];

// Sixteen rows, of which the lookup counts fifteen.
const CtrlCodeRow ctrlcode_VehicleRows[] = {
    {"wrhk", heli_UpdateTick, heli_UpdateTick},
    {"CHel", aiheli_Update, nullptr},
    {"rokt", missile_RocketUpdate, nullptr},
    {"stng", missile_StingerUpdate, nullptr},
    {"hlfr", missile_HellfireUpdate, nullptr},
    {"arty", missile_ArtyUpdate, nullptr},
    {"cveh", aiveh_Update, nullptr},
    {"cbot", aiboat_Update, nullptr},
    {"cbbt", aiboat_UpdateB, nullptr},
    {"cjbt", aiboat_UpdateJ, nullptr},
    {"cpln", aiplane_Update, nullptr},
    {"ctrn", aiveh_Update, nullptr},
    {"aflr", flare_Update, nullptr},
    {"gflr", flare_Update, nullptr},
    {"chld", kNopUpdate, nullptr},
    {"pilot", kNopUpdate, nullptr},
};
// Set by hand, unlike the other counts. The search covers indices 0 to 14 and ends at "chld"; a
// row inserted before that would push "chld" out of reach unless kVehicleCtrlRows grows too.
// "pilot" at index 15 falls through to the general "null" row, which binds the same kNopUpdate and
// no tick.
const int32_t ctrlcode_VehicleRowCount = kVehicleCtrlRows;

// Row 0 is the default here too, so a definition with an unknown control code still gets a
// callable update. No general row has a tick function.
const CtrlCodeRow ctrlcode_Rows[] = {
    {"null", kNopUpdate, nullptr},
    {"envs", ctrl_UpdateEnvSound, nullptr},
    {"ewep", ewep_Update, nullptr},
    {"carg", ctrl_UpdateCarriage, nullptr},
    {"loco", ctrl_UpdateLocomotive, nullptr},
    {"slgt", ctrl_UpdateSearchlight, nullptr},
    {"ele0", ctrl_UpdateElevator, nullptr},
    {"sgul", ctrl_UpdateGull, nullptr},
    {"prnh", ctrl_UpdatePiranha, nullptr},
    {"para", ctrl_UpdateParachute, nullptr},
    {"peng", ctrl_UpdatePenguin, nullptr},
    {"door", ctrl_UpdateDoorModel, nullptr},
    {"towr", ctrl_FallTowerPart, nullptr},
    {"genx", ctrl_RideSupport, nullptr},
    {"org0", org_UpdateOrg0, nullptr},
    {"org1", org_UpdateSoldier, nullptr},
    {"org2", org_UpdatePlayerControlled, nullptr},
    {"upfx", ctrl_UpdatePfx, nullptr},
    {"nade", nade_Update, nullptr},
    {"schl", satchel_Update, nullptr},
    {"clym", claymore_Update, nullptr},
};
const int32_t ctrlcode_RowCount = sizeof ctrlcode_Rows / sizeof ctrlcode_Rows[0];

// Tags are compared as packed numbers, so case matters: "chel" is found here, but a tag spelled
// "CHel" is not.
const TagClassRow tagclass_VehicleRows[] = {
    {tag("wrhk"), heli_Draw, heli_PreDraw, heli_PartMatrices},
    {tag("chel"), chel_Draw, chel_PreDraw, tagcls_GnrcPartMatrices},
    {tag("cveh"), cveh_Draw, cveh_PreDraw, tagcls_GnrcPartMatrices},
    {tag("cpln"), cpln_Draw, cpln_PreDraw, tagcls_GnrcPartMatrices},
    {tag("tgrp"), tagcls_DrawTgrp, kNopPreDraw, tagcls_TgrpPartMatrices},
    {tag("awhk"), heli_AiDraw, heli_AiPreDraw, heli_PartMatrices},
};
const int32_t tagclass_VehicleRowCount = sizeof tagclass_VehicleRows / sizeof tagclass_VehicleRows[0];

// Row 0 is what tagclass_FindRow returns for an unknown tag, so "gnrc" has to stay first. Each row
// in both tag tables fills all three slots, with a no-op or kZeroMatrices where there is nothing
// to do.
const TagClassRow tagclass_Rows[] = {
    {tag("gnrc"), tagcls_DrawGnrc, kNopPreDraw, tagcls_GnrcPartMatrices},
    {tag("bldg"), tagcls_DrawBldg, kNopPreDraw, tagcls_BldgPartMatrices},
    {tag("ewpn"), tagcls_DrawEwpn, kNopPreDraw, tagcls_EwpnPartMatrices},
    {tag("gnrc"), tagcls_DrawGnrc, kNopPreDraw, tagcls_GnrcPartMatrices},
    {tag("org0"), tagcls_DrawBone, tagcls_BonePreDraw, tagcls_BonePartMatrices},
    {tag("pwp0"), tagcls_DrawPwp0, kNopPreDraw, kZeroMatrices},
    {tag("door"), tagcls_DrawDoor, kNopPreDraw, tagcls_DoorPartMatrices},
    {tag("tree"), tagcls_DrawTree, kNopPreDraw, tagcls_TreePartMatrices},
    {tag("bone"), tagcls_DrawBone, tagcls_BonePreDraw, tagcls_BonePartMatrices},
    {tag("bfst"), tagcls_DrawBfst, tagcls_BonePreDraw, tagcls_BfstPartMatrices},
    {tag("ewep"), ewep_Draw, ewep_PreDraw, tagcls_GnrcPartMatrices},
    {tag("trcr"), tagcls_DrawGnrc, round_SetTracerRegisters, tagcls_GnrcPartMatrices},
    {tag("lndm"), landmine_Draw, kNopPreDraw, tagcls_GnrcPartMatrices},
};
const int32_t tagclass_RowCount = sizeof tagclass_Rows / sizeof tagclass_Rows[0];

// "tgrp" stops at the third vehicle row, while "gnrc" passes all 13 vehicle rows before the
// general table is searched.
const ObjClassRow* objclass_FindRow(const char* code) {
    return row_Find(objclass_VehicleRows, objclass_VehicleRowCount, objclass_Rows, objclass_RowCount, code);
}

// Class and control codes are separate sets. "org2" is found here but gets the "null" row from
// objclass_FindRow, and "lndm" has a class row but gets the "null" row here.
const CtrlCodeRow* ctrlcode_FindRow(const char* code) {
    return row_Find(ctrlcode_VehicleRows, ctrlcode_VehicleRowCount, ctrlcode_Rows, ctrlcode_RowCount, code);
}

// Looks up by number instead of text, with the same order as row_Find: vehicle rows, general rows,
// then row 0. It never returns null, which the two functions at the end rely on.
const TagClassRow* tagclass_FindRow(uint32_t packed) {
    for (int32_t i = 0; i < tagclass_VehicleRowCount; ++i)
        if (tagclass_VehicleRows[i].tag == packed) return &tagclass_VehicleRows[i];
    for (int32_t i = 0; i < tagclass_RowCount; ++i)
        if (tagclass_Rows[i].tag == packed) return &tagclass_Rows[i];
    return &tagclass_Rows[0];
}

// All four slots are overwritten, null ones included, so binding a definition again leaves nothing
// of its former class behind.
void objclass_BindHandlers(const char* code, ItemDef* definition) {
    if (definition == nullptr) return;
    const ObjClassRow* row = objclass_FindRow(code);
    definition->message = row->message;
    definition->spawn = row->spawn;
    definition->target = row->target;
    definition->netState = row->netState;
}

// An unknown code still replaces both slots, with kNopUpdate and a null tick.
void ctrlcode_BindHandlers(const char* code, ItemDef* definition) {
    if (definition == nullptr) return;
    const CtrlCodeRow* row = ctrlcode_FindRow(code);
    definition->update = row->update;
    definition->tick = row->tick;
}

void objclass_FindByTag(uint32_t packed, TagDrawFn* draw, TagPreDrawFn* preDraw) {
    const TagClassRow* row = tagclass_FindRow(packed);
    // Either output may be null when the caller wants just the other function.
    if (draw != nullptr) *draw = row->draw;
    if (preDraw != nullptr) *preDraw = row->preDraw;
}

// Returns the function, not the matrices. For "pwp0" it is kZeroMatrices, so a caller must still
// expect null from the call.
TagPartMatricesFn objclass_FindPartMatrixFn(uint32_t packed) { return tagclass_FindRow(packed)->partMatrices; }
