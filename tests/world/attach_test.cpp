// Attach points placed through a model's nodes, as poses and matrices, and
// the lights of an object's light points with their owners: mk3di models
// read by the model reader, their points' placement set in place.
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "gfx/gsys.h"
#include "gfx/light.h"
#include "world/attach.h"
#include "world/obj_hull.h"
#include "world_3di.h"
#include "world_hulls.h"

namespace {

constexpr int32_t kUnit = 65536;
constexpr int32_t kRot = 0x400000;

class AttachTest : public World3diTest {
protected:
    void SetUp() override {
        World3diTest::SetUp();
        math_InitSineTable();
    }
    static void SetPoint(const ModelRecord* m, int32_t i, FixVec offset, FixVec direction) {
        uint8_t* p = const_cast<uint8_t*>(model_GetAttachPoint(m, i));
        ASSERT_NE(p, nullptr);
        const int32_t w[6] = {offset.x, offset.y, offset.z, direction.x, direction.y, direction.z};
        std::memcpy(p, w, sizeof w);
    }
    DCB* Object(ModelRecord* model) {
        DCB* o = Place(kDcbPeople, &itemdef_Table[kDefCrate], 9);
        o->model = model;
        math_FixIdentity(&o->matrix);
        return o;
    }
};

const char* kNoded =
    "kind M\nvertices 8\nattach GUN node=0\nattach TOP node=-1\nattach FAR node=7\nrmodel nodes\nmaterial\n"
    "segment items=0\nsegment items=0 pivot=1,2,3\nnode\nnode parent=0\n";

TEST_F(AttachTest, APointsMatrixTurnsToItsDirectionAtItsPosition) {
    ModelRecord* m = Model(kNoded);
    ASSERT_EQ(gpm_AttachCount(&m->header), 3);
    DCB* o = Object(m);
    // Node 0, node -1 and a node past the model's all place through node 0.
    for (int32_t i = 0; i < 3; ++i) {
        SetPoint(m, i, {0, kUnit, 0}, {0, kUnit, 0});
        FixMatrix out{};
        model_GetAttachPointMatrix(&out, &o->matrix, o, model_GetAttachPoint(m, i), m);
        const FixMatrix want{{{0, -kRot, 0, 0}, {kRot, 0, 0, kUnit}, {0, 0, kRot, 0}, {0, 0, 0, 0}}};
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 4; ++c) EXPECT_NEAR(out.m[r][c], want.m[r][c], 2) << i << ": " << r << "," << c;
    }
    // Without a definition: the object's own matrix.
    o->def = nullptr;
    o->matrix.m[0][3] = 77;
    FixMatrix out{};
    model_GetAttachPointMatrix(&out, &o->matrix, o, model_GetAttachPoint(m, 0), m);
    EXPECT_EQ(std::memcmp(&out, &o->matrix, sizeof out), 0);
}

TEST_F(AttachTest, APointsPoseIsItsOffsetThroughTheNodeAndItsDirectionTurned) {
    const struct {
        const char* model;
        BinAngle yaw;
        FixVec offset, dir;
        FixVec pos, turned;
    } cases[] = {
        {kNoded, 0, {kUnit, 2 * kUnit, 0}, {kUnit, 0, 0}, {11 * kUnit, 2 * kUnit, 0}, {kUnit, 0, 0}},
        {kNoded, 0x40000000u, {kUnit, 0, 0}, {kUnit, 0, 0}, {10 * kUnit, kUnit, 0}, {0, kUnit, 0}},
        // Without node data the object matrix places it.
        {"kind M\nvertices 8\nattach GUN\nrmodel\nmaterial\nsegment items=0\n", 0x40000000u, {kUnit, 0, 0},
         {kUnit, 0, 0}, {10 * kUnit, kUnit, 0}, {0, kUnit, 0}},
    };
    for (const auto& c : cases) {
        ModelRecord* m = Model(c.model);
        DCB* o = Object(m);
        const FixPose placed{{10 * kUnit, 0, 0}, c.yaw, 0, 0};
        math_FixMatrixFromAngles(&o->matrix, &placed);
        SetPoint(m, 0, c.offset, c.dir);
        FixPose pose{};
        FixVec dir{};
        model_GetAttachPointPose(&pose, &o->matrix, &dir, o, model_GetAttachPoint(m, 0), m);
        EXPECT_NEAR(pose.pos.x, c.pos.x, 64);
        EXPECT_NEAR(pose.pos.y, c.pos.y, 64);
        EXPECT_NEAR(pose.pos.z, c.pos.z, 64);
        EXPECT_NEAR(static_cast<int32_t>(pose.yaw - c.yaw), 0, 0x100000);
        EXPECT_NEAR(dir.x, c.turned.x, 64);
        EXPECT_NEAR(dir.y, c.turned.y, 64);
        // No direction asked: only the position and the angles.
        FixPose again{};
        model_GetAttachPointPose(&again, &o->matrix, nullptr, o, model_GetAttachPoint(m, 0), m);
        EXPECT_EQ(std::memcmp(&again, &pose, sizeof pose), 0);
        // Without a definition the object's pose; the direction untouched.
        o->def = nullptr;
        o->pos = FixVec{1, 2, 3};
        o->yaw = 5;
        dir = FixVec{9, 9, 9};
        model_GetAttachPointPose(&pose, &o->matrix, &dir, o, model_GetAttachPoint(m, 0), m);
        EXPECT_EQ(pose.pos.x, 1);
        EXPECT_EQ(pose.yaw, 5u);
        EXPECT_EQ(dir.x, 9);
    }
}

TEST_F(AttachTest, ThePointIndexIsChecked) {
    ModelRecord* m = Model(kNoded);
    for (int32_t i : {-1, 3, 1000}) EXPECT_EQ(model_GetAttachPoint(m, i), nullptr) << i;
    EXPECT_NE(model_GetAttachPoint(m, 2), nullptr);
    EXPECT_EQ(model_GetAttachPoint(nullptr, 0), nullptr);
}

// Lights: a lamp's model with two light points; the light table works as on
// a device that draws lit geometry.
class ModelLightTest : public AttachTest {
protected:
    void SetUp() override {
        AttachTest::SetUp();
        gsys_Scene.caps.drawPrimTLVertex = gsys_Scene.caps.dx6Level = gsys_Scene.caps.dx7Level = 1;
        building = Define(kDefCount, 4310, 0, ITEMDEF_KIND_BUILDING);
        lamp = Model("kind M\nvertices 2\nlight entries=2\n");
        ASSERT_EQ(gpm_LightEntryCount(&lamp->header), 2);
        uint8_t* entries = gpm_LightEntries(&lamp->header);
        ASSERT_NE(entries, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
            uint8_t* lp = entries + i * kModelLightEntrySize;
            const float pos[3] = {0.0f, 1.0f, 2.0f * static_cast<float>(i)};  // render frame
            std::memcpy(lp + kLightPointPos, pos, sizeof pos);
            const float radius = 3.5f;
            std::memcpy(lp + kLightPointRadius, &radius, 4);
        }
    }
    uint8_t* Point(int32_t i) { return gpm_LightEntries(&lamp->header) + i * kModelLightEntrySize; }
    // A building decoration in slot index whose floor holds the origin, its
    // first room word as given.
    DCB* House(int32_t index, uint32_t roomWord) {
        houses.push_back(std::make_unique<HullModel>(
            HullGroups{{hull_Box(kHullFloor, 0, 0, 0, 40 * kUnit, 40 * kUnit, 4 * kUnit, 4)}}));
        DCB* h = Place(kDcbPeople + kDcbItems + index, building, 50);
        h->model = houses.back()->record();
        h->radius = 64 * kUnit;
        h->kind.building.roomWords[0] = roomWord;
        if (dcb_DecorationCount <= index) dcb_DecorationCount = index + 1;
        return h;
    }
    const LightSlot& Slot(uint16_t handle) { return *light_GetSlot(handle); }
    ItemDef* building = nullptr;
    ModelRecord* lamp = nullptr;
    std::vector<std::unique_ptr<HullModel>> houses;
};

TEST_F(ModelLightTest, EachPointGetsALightAndTheLastStaysInTheObject) {
    DCB* o = Object(lamp);
    o->pos = FixVec{kUnit, 0, 0};
    Point(0)[kLightPointAnim] = 3;
    obj_CreateModelLights(o);
    ASSERT_EQ(light_Table.count, 2u);
    EXPECT_EQ(o->light, light_Table.count - 1 + kLightHandleBit);
    const LightSlot& first = light_Table.slots[0];
    const LightSlot& second = light_Table.slots[1];
    // Render (0, 1, 2) is world (2, 0, 1) from the object's origin.
    EXPECT_EQ(first.position.x, kUnit);
    EXPECT_EQ(first.position.z, kUnit);
    EXPECT_EQ(second.position.x, 3 * kUnit);
    EXPECT_EQ(first.radius, 3 * kUnit + kUnit / 2);
    EXPECT_EQ(static_cast<const void*>(first.animColor), Point(0));
    EXPECT_EQ(second.animColor, nullptr);
    EXPECT_EQ(first.owner, nullptr);  // outside any building
    // Refused lights: the object's light is 0.
    gsys_Scene.caps.dx7Level = 0;
    obj_CreateModelLights(o);
    EXPECT_EQ(o->light, 0);
}

TEST_F(ModelLightTest, ALampInABuildingLightsTheRoomOfItsFirstFloor) {
    const struct {
        int32_t houseIndex;
        uint32_t roomWord;
        uint8_t roomByte;
        int32_t ownerIndex;  // -1 the lamp itself, -2 none, else the decoration
        int32_t part;
    } cases[] = {
        {5, (5u << 20) | (6u << 12), 0, 5, 6},
        {5, (5u << 20) | (6u << 12), 3, -1, 3},  // the point's own room number wins
        {5, (7u << 20) | (6u << 12), 0, -2, 0},  // decoration 7 is not in use
        {5, (1300u << 20) | (6u << 12), 0, -2, 0},  // past the decorations
        {5, 0xFFFFFFFFu, 0, -2, 0},
    };
    for (const auto& c : cases) {
        light_ResetProcess();
        houses.clear();
        DCB* h = House(c.houseIndex, c.roomWord);
        DCB* o = Object(lamp);
        o->pos = FixVec{kUnit, 0, 0};
        Point(0)[kLightPointRoom] = Point(1)[kLightPointRoom] = c.roomByte;
        obj_CreateModelLights(o);
        ASSERT_NE(o->light, 0);
        const LightSlot& l = Slot(o->light);
        const DCB* owner = c.ownerIndex == -1 ? o : c.ownerIndex == -2 ? nullptr : &dcb_Decorations[c.ownerIndex];
        EXPECT_EQ(l.owner, owner) << std::hex << c.roomWord;
        if (owner != nullptr) {
            EXPECT_EQ(l.ownerPart, c.part);
        }
        dcb_FreeSlot(h);
    }
}

}  // namespace
