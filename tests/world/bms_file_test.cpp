// The missions that mkbms writes for the build, loaded as the world
// finds them on disk: the default mission whole, and each hostile form
// refused or kept to its limits.
#include <string>
#include <vector>

#include "testkit/boxes.h"
#include "testkit/fixtures.h"
#include "world_fake_fixture.h"

namespace {

// Adds only the folder of the mission files to the shared world fixture, so each test names a
// mission and reaches it through Path.
class BmsFile : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DefineDefaultMission();
        dir = fixture_Folder("KESTREL_BMS_FIXTURES", KESTREL_BMS_FIXTURES);
    }
    std::string Path(const char* name) const { return dir + "/" + name + ".bms"; }
    std::string dir;
};

TEST_F(BmsFile, TheDefaultMissionIsWrittenWholeAndLoads) {
    std::FILE* f = std::fopen(Path("default").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    // The size is the sum of the parts: a 616 byte header, eight records of 176, then 17408, 2048,
    // 640, 32 and 12, and 4 + 2 * 36 for the areas.
    EXPECT_EQ(std::ftell(f), 22240);
    std::fclose(f);
    ASSERT_EQ(mission_CheckBms(Path("default").c_str(), 1), 1);
    ASSERT_EQ(mission_LoadBms(Path("default").c_str(), 1), 1);
    EXPECT_EQ(dcb_ItemCount, 3);
    EXPECT_EQ(dcb_PeopleCount, 2);
    EXPECT_STREQ(dcb_Markers[2].kind.marker.name, "LZ");
}

TEST_F(BmsFile, EachHostileFormIsRefusedOrKeptToItsLimits) {
    BoxRecorder boxes;
    // The check can pass a mission that the load then refuses: the cut file fails only when its
    // parts are read, while version 16 fails both.
    const struct {
        const char* name;
        int32_t check, load;
    } forms[] = {{"cut", 1, 0}, {"version16", 0, 0}, {"organics", 1, 1}, {"items", 1, 0},
                 {"zones", 1, 1}, {"areas", 1, 1}, {"waypoints", 1, 1}};
    for (const auto& form : forms) {
        EXPECT_EQ(mission_CheckBms(Path(form.name).c_str(), 1), form.check) << form.name;
        EXPECT_EQ(mission_LoadBms(Path(form.name).c_str(), 1), form.load) << form.name;
        if (form.load == 0) {
            // A refused load must leave no objects, not even those of the form loaded just before
            // it.
            EXPECT_EQ(dcb_ItemCount + dcb_PeopleCount, 0) << form.name;
        }
    }
    // The whole list is compared, so the other six forms must raise no box. The items form raises
    // its message twice, once in the check and once in the load.
    EXPECT_EQ(boxes.boxes(), (std::vector<std::string>{"Error|Too many items 1300 (max is 1200)",
                                                       "Error|Too many items 1300 (max is 1200)"}));
    // A negative count is no records: what follows is read where they stood.
    ASSERT_EQ(mission_LoadBms(Path("organics").c_str(), 1), 1);
    EXPECT_EQ(dcb_PeopleCount, 0);
    EXPECT_EQ(dcb_People[0].def, nullptr);
    ASSERT_EQ(mission_LoadBms(Path("zones").c_str(), 1), 1);
    EXPECT_EQ(mission_World.zoneCount, 128);
    ASSERT_EQ(mission_LoadBms(Path("areas").c_str(), 1), 1);
    EXPECT_EQ(mission_World.areaCount, 128);
    ASSERT_EQ(mission_LoadBms(Path("waypoints").c_str(), 1), 1);
    EXPECT_EQ(mission_World.waypointGroups[3].count, 32);
}

}  // namespace
