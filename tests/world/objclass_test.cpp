// The class, control-code and tag tables and their binders.
#include <gtest/gtest.h>

#include "combat/round.h"
#include "mission/mission.h"
#include "world_fake_fixture.h"

namespace {

using ObjClass = WorldTest;

// A vehicle row is found before an ordinary one, and a code without a match gives row zero. Null
// and the empty string end there too, so the finder still returns a row for them. The case "org0x"
// shows that a matching prefix is not enough.
TEST_F(ObjClass, CodesMatchWholeIgnoringCaseVehicleRowsFirstElseRowZero) {
    struct Case {
        const char* code;
        const ObjClassRow* row;
    } cases[] = {
        {"CHEL", &objclass_VehicleRows[1]}, {"chel", &objclass_VehicleRows[1]},
        {"Null", &objclass_Rows[0]},        {"org", &objclass_Rows[0]},
        {"", &objclass_Rows[0]},            {nullptr, &objclass_Rows[0]},
        {"org0x", &objclass_Rows[0]},       {"ORG1", &objclass_Rows[5]},
        {"target", &objclass_Rows[26]},     {"LNDM", &objclass_Rows[30]},
    };
    for (const Case& c : cases) EXPECT_EQ(objclass_FindRow(c.code), c.row) << (c.code ? c.code : "(none)");
    // The tests name rows by index, so a row added or moved changes these counts or the expected
    // indices and has to be followed here.
    EXPECT_EQ(objclass_VehicleRowCount, 13);
    EXPECT_EQ(objclass_RowCount, 31);
    EXPECT_EQ(ctrlcode_VehicleRowCount, 15);
    EXPECT_EQ(ctrlcode_RowCount, 21);
    EXPECT_EQ(tagclass_VehicleRowCount, 6);
    EXPECT_EQ(tagclass_RowCount, 13);
    // "pilot" follows the counted vehicle rows and is never found.
    EXPECT_STREQ(ctrlcode_VehicleRows[15].code, "pilot");
    EXPECT_EQ(ctrlcode_FindRow("pilot"), &ctrlcode_Rows[0]);
    EXPECT_EQ(ctrlcode_FindRow("CJBT"), &ctrlcode_VehicleRows[9]);
    EXPECT_EQ(ctrlcode_FindRow("org2"), &ctrlcode_Rows[16]);
}

// Tags compare as packed 32-bit values, so case matters: "chel" finds a vehicle row while "CHEL"
// falls back to row zero.
TEST_F(ObjClass, TagsCompareExactlyAndUnknownTagsDrawAsGnrc) {
    struct Case {
        const char* tag;
        const TagClassRow* row;
    } cases[] = {
        {"chel", &tagclass_VehicleRows[1]}, {"CHEL", &tagclass_Rows[0]}, {"gnrc", &tagclass_Rows[0]},
        {"shdw", &tagclass_Rows[0]},        {"bfst", &tagclass_Rows[9]}, {"lndm", &tagclass_Rows[12]},
    };
    for (const Case& c : cases) EXPECT_EQ(tagclass_FindRow(tagclass_Pack(c.tag)), c.row) << c.tag;
    // The packed tag keeps the first character in the top byte.
    EXPECT_EQ(tagclass_Pack("gnrc"), 0x676E7263u);
    // Row 3 repeats the tag of row zero, so a search by that tag has to give row zero, as the
    // "gnrc" case expects.
    EXPECT_EQ(tagclass_Rows[3].tag, tagclass_Rows[0].tag);
    TagDrawFn draw = nullptr;
    TagPreDrawFn preDraw = nullptr;
    objclass_FindByTag(tagclass_Pack("trcr"), &draw, &preDraw);
    EXPECT_EQ(draw, tagcls_DrawGnrc);
    EXPECT_EQ(preDraw, round_SetTracerRegisters);
    // The pre-draw output is optional: a null pointer there must be accepted while the draw
    // function is still returned.
    objclass_FindByTag(tagclass_Pack("wrhk"), &draw, nullptr);
    EXPECT_EQ(draw, heli_Draw);
    EXPECT_EQ(objclass_FindPartMatrixFn(tagclass_Pack("pwp0")), static_cast<TagPartMatricesFn>(sys_ReturnZero));
    EXPECT_EQ(objclass_FindPartMatrixFn(tagclass_Pack("awhk")), heli_PartMatrices);
}

// One definition is bound repeatedly, so each bind must also overwrite with null what the row
// before left: target holds a function after "ewep" and null after "nade".
TEST_F(ObjClass, BindersCopyTheRowsFunctionsIntoTheDefinition) {
    ItemDef* d = Define(1, 4000);
    objclass_BindHandlers("ewep", d);
    EXPECT_EQ(d->message, ewep_ClassMessage);
    EXPECT_EQ(d->spawn, ewep_Spawn);
    EXPECT_EQ(d->target, static_cast<ObjTargetFn>(sys_Nop));
    EXPECT_EQ(d->netState, objnet_Org);
    objclass_BindHandlers("nade", d);  // no message handler: the pass must test for none
    EXPECT_EQ(d->message, nullptr);
    EXPECT_EQ(d->spawn, nade_Spawn);
    EXPECT_EQ(d->target, nullptr);
    EXPECT_EQ(d->netState, nullptr);
    objclass_BindHandlers("aflr", d);
    EXPECT_EQ(d->message, static_cast<ObjMessageFn>(sys_Nop));
    objclass_BindHandlers("no such class", d);
    EXPECT_EQ(d->message, objclass_NullMessage);
    EXPECT_EQ(d->spawn, nullptr);
    ctrlcode_BindHandlers("WRHK", d);
    EXPECT_EQ(d->update, heli_UpdateTick);
    EXPECT_EQ(d->tick, heli_UpdateTick);
    ctrlcode_BindHandlers("Null", d);
    EXPECT_EQ(d->update, static_cast<CtrlUpdateFn>(sys_Nop));
    EXPECT_EQ(d->tick, nullptr);
    // A null definition must be accepted; there is nothing to compare, so the test passes if both
    // calls return.
    ctrlcode_BindHandlers("org0", nullptr);
    objclass_BindHandlers("org0", nullptr);
}

}  // namespace
