// The mission history's matrices: what each setter marks, what stays out of
// bounds, the clears, and the triggers that read them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "events_fixture.h"
#include "mission/history.h"

namespace {

// The history is one global, mission_History, so it is cleared on both sides of a test: marks left
// by others would spoil the counts, and marks left here could reach later tests.
class History : public ::testing::Test {
protected:
    void SetUp() override { history_ClearAll(); }
    void TearDown() override { history_ClearAll(); }
    // Bits set over all 14 matrices.
    static int Marked() {
        // Counts the words of each matrix by its own shape, rows times words per row. A total of 1
        // after one mark therefore also shows that no second bit was set in another matrix.
        int n = 0;
        for (uint32_t m = 0; m < kHistMatrices; ++m) {
            const HistoryShape s = history_Shape(static_cast<HistoryMatrix>(m));
            const uint32_t* w = history_Words(static_cast<HistoryMatrix>(m));
            for (uint32_t i = 0; i < s.rows * s.words; ++i) n += __builtin_popcount(w[i]);
        }
        return n;
    }
};

// The edge cases: an id past the object rows still marks its group's bit;
// an id of 100 has a row of 128 but none of 64; waypoint 33 is bit 1; a
// group's waypoint row clears alone; the two directions are two bits.
TEST_F(History, EdgeCases) {
    // The four calls are one hit told in four ways. Object 130 is past the 128 object rows, so the
    // three marks that name it are dropped and only group 5 to group 2 remains.
    history_MarkHitGroupGroup(5, 2);
    history_MarkHitObjectGroup(130, 2);
    history_MarkHitGroupObject(5, 130);
    history_MarkHitObjectObject(130, 8);
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(history_TestRelation(kHistHitGroupGroup, 5, 2), 1);

    history_ClearAll();
    // Object 100 fits the 128 rows of the object-to-object matrix but not the 64 of the
    // object-to-group one, so the second mark is dropped.
    history_MarkSpotObjectObject(100, 5);
    history_MarkSpotObjectGroup(100, 3);
    EXPECT_EQ(history_TestRelation(kHistSpotObjectObject, 100, 5), 1);
    EXPECT_EQ(Marked(), 1);

    history_ClearAll();
    // The waypoint is taken within its 32-bit word: 33 - 32 = 1, which gives 0x2 in word 9 and
    // doesn't spill into word 10.
    history_MarkGroupWaypoint(3, 9, 33);
    EXPECT_EQ(history_TestWaypoint(kHistGroupWaypoint, 3, 9, 1), 1);
    EXPECT_EQ(mission_History.groupWaypoint[3][9], 0x2u);

    // Sets bit 0 in every word of two neighbouring rows, so that a clear that stops short shows in
    // row 4 and one that runs on shows in row 5.
    for (uint32_t w = 0; w < kHistoryWaypointGroups; ++w) {
        history_MarkGroupWaypoint(4, static_cast<int32_t>(w), 0);
        history_MarkGroupWaypoint(5, static_cast<int32_t>(w), 0);
    }
    history_ClearGroupWaypoints(4);
    for (uint32_t w = 0; w < kHistoryWaypointGroups; ++w) {
        EXPECT_EQ(mission_History.groupWaypoint[4][w], 0u);
        EXPECT_EQ(mission_History.groupWaypoint[5][w], 1u);
    }

    history_ClearAll();
    // The first id is the row and the second the bit, so 3 spotting 7 says nothing of 7 spotting
    // 3.
    history_MarkSpotGroupGroup(3, 7);
    EXPECT_EQ(history_TestRelation(kHistSpotGroupGroup, 3, 7), 1);
    EXPECT_EQ(history_TestRelation(kHistSpotGroupGroup, 7, 3), 0);
}

// Marks outside their matrix are dropped (negative subjects among them) and
// tests of them are false; the object-to-group rows take groups up to 127.
TEST_F(History, MarksOutsideTheirMatrixAreDropped) {
    // Each call has one id that is negative or exactly one past its limit, with the other in
    // range, so the bad id alone must cause the drop. The limit depends on the matrix: group 64 is
    // too high as a target of a group, while an object's target may go up to 127.
    const std::function<void()> dropped[] = {
        [] { history_MarkSpotGroupGroup(64, 1); },       [] { history_MarkEngageGroupGroup(1, 64); },
        [] { history_MarkHitGroupGroup(-1, 1); },        [] { history_MarkSpotObjectGroup(64, 1); },
        [] { history_MarkHitObjectGroup(1, 128); },      [] { history_MarkEngageGroupObject(1, 64); },
        [] { history_MarkSpotGroupObject(-3, 2); },      [] { history_MarkHitObjectObject(128, 1); },
        [] { history_MarkEngageObjectObject(1, 128); },  [] { history_MarkGroupWaypoint(64, 1, 1); },
        [] { history_MarkGroupWaypoint(1, 128, 1); },    [] { history_MarkGroupWaypoint(1, -1, 1); },
        [] { history_MarkObjectWaypoint(128, 1, 1); },   [] { history_MarkObjectWaypoint(1, 128, 1); },
    };
    for (const auto& mark : dropped) mark();
    // One count after all the calls: zero over every matrix means that no bad id landed in a
    // neighbouring row or matrix either.
    EXPECT_EQ(Marked(), 0);
    // Reading has to check its range as marking does, for the row and for the bit.
    EXPECT_EQ(history_TestRelation(kHistSpotGroupGroup, 64, 1), 0);
    EXPECT_EQ(history_TestRelation(kHistSpotGroupGroup, 1, 64), 0);
    EXPECT_EQ(history_TestRelation(kHistHitObjectObject, 1, 128), 0);
    EXPECT_EQ(history_TestWaypoint(kHistGroupWaypoint, 1, 128, 1), 0);
    EXPECT_EQ(history_TestWaypoint(kHistObjectWaypoint, 128, 1, 1), 0);

    // The highest ids that still fit: object row 63 in both matrices, and group 127 as a bit.
    history_MarkSpotObjectGroup(63, 100);
    history_MarkHitGroupObject(127, 63);
    EXPECT_EQ(history_TestRelation(kHistSpotObjectGroup, 63, 100), 1);
    // The setter takes the group first, but the object is the row, so the test has the ids the
    // other way round.
    EXPECT_EQ(history_TestRelation(kHistHitGroupObject, 63, 127), 1);
    EXPECT_EQ(Marked(), 2);
}

// Each setter marks its own matrix only, the group-to-object ones with the
// object as the row.
TEST_F(History, EachSetterMarksItsMatrix) {
    // Row and bit are where the mark must land. A waypoint's bit runs on through the row's words:
    // group 3, waypoint 4 is 3 * 32 + 4 = 100. The two ids of a relation always differ, so a
    // swapped row and bit can't pass.
    const struct {
        std::function<void()> mark;
        HistoryMatrix matrix;
        uint32_t row, bit;
    } cases[] = {
        {[] { history_MarkGroupWaypoint(2, 3, 4); }, kHistGroupWaypoint, 2, 3 * 32 + 4},
        {[] { history_MarkObjectWaypoint(9, 3, 4); }, kHistObjectWaypoint, 9, 3 * 32 + 4},
        {[] { history_MarkSpotGroupGroup(2, 3); }, kHistSpotGroupGroup, 2, 3},
        {[] { history_MarkHitGroupGroup(2, 3); }, kHistHitGroupGroup, 2, 3},
        {[] { history_MarkEngageGroupGroup(2, 3); }, kHistEngageGroupGroup, 2, 3},
        {[] { history_MarkSpotObjectGroup(9, 3); }, kHistSpotObjectGroup, 9, 3},
        {[] { history_MarkHitObjectGroup(9, 3); }, kHistHitObjectGroup, 9, 3},
        {[] { history_MarkEngageObjectGroup(9, 3); }, kHistEngageObjectGroup, 9, 3},
        {[] { history_MarkSpotGroupObject(3, 9); }, kHistSpotGroupObject, 9, 3},
        {[] { history_MarkHitGroupObject(3, 9); }, kHistHitGroupObject, 9, 3},
        {[] { history_MarkEngageGroupObject(3, 9); }, kHistEngageGroupObject, 9, 3},
        {[] { history_MarkSpotObjectObject(9, 11); }, kHistSpotObjectObject, 9, 11},
        {[] { history_MarkHitObjectObject(9, 11); }, kHistHitObjectObject, 9, 11},
        {[] { history_MarkEngageObjectObject(9, 11); }, kHistEngageObjectObject, 9, 11},
    };
    for (const auto& c : cases) {
        history_ClearAll();
        c.mark();
        // A count of 1 together with the expected bit being set leaves no room for a stray mark.
        EXPECT_EQ(Marked(), 1) << c.matrix;
        EXPECT_EQ(history_TestBit(c.matrix, c.row, c.bit), 1) << c.matrix;
    }
}

using HistoryTriggers = EventsTest;

// The triggers of kinds 1 and 2 read the matrices with the setters' row and
// bit; swapped subjects read another bit. Actions 32 and 33 clear the
// waypoint rows.
TEST_F(HistoryTriggers, KindsOneAndTwoReadTheMatrices) {
    // In kind 1 the first parameter is a group, in kind 2 an object. Codes 1, 2 and 13 ask about
    // spotting, engaging and hitting a group, codes 16, 15 and 17 the same about an object, and
    // code 7 about a waypoint, the only one here to use the third parameter.
    const struct {
        std::function<void()> mark;
        uint32_t kind, code, p1, p2, p3;
    } cases[] = {
        {[] { history_MarkSpotGroupGroup(3, 5); }, 1, 1, 3, 5, 0},
        {[] { history_MarkEngageGroupGroup(3, 5); }, 1, 2, 3, 5, 0},
        {[] { history_MarkHitGroupGroup(3, 5); }, 1, 13, 3, 5, 0},
        {[] { history_MarkGroupWaypoint(3, 5, 7); }, 1, 7, 3, 5, 7},
        {[] { history_MarkEngageGroupObject(3, 40); }, 1, 15, 3, 40, 0},
        {[] { history_MarkSpotGroupObject(3, 40); }, 1, 16, 3, 40, 0},
        {[] { history_MarkHitGroupObject(3, 40); }, 1, 17, 3, 40, 0},
        {[] { history_MarkSpotObjectGroup(40, 3); }, 2, 1, 40, 3, 0},
        {[] { history_MarkEngageObjectGroup(40, 3); }, 2, 2, 40, 3, 0},
        {[] { history_MarkHitObjectGroup(40, 3); }, 2, 13, 40, 3, 0},
        {[] { history_MarkObjectWaypoint(40, 5, 7); }, 2, 7, 40, 5, 7},
        {[] { history_MarkEngageObjectObject(40, 9); }, 2, 15, 40, 9, 0},
        {[] { history_MarkSpotObjectObject(40, 9); }, 2, 16, 40, 9, 0},
        {[] { history_MarkHitObjectObject(40, 9); }, 2, 17, 40, 9, 0},
    };
    for (const auto& c : cases) {
        history_ClearAll();
        MissionTrigger t{0, c.kind, c.code, c.p1, c.p2, c.p3, {}};
        // The same question with the subjects exchanged, such as 5 to 3 where 3 to 5 was marked.
        // Both ids differ in each case, so it must read a clear bit.
        MissionTrigger swapped{0, c.kind, c.code, c.p2, c.p1, c.p3, {}};
        // False before the mark, so the true result below can only come from it.
        EXPECT_EQ(mission_EvalCondition(&t), 0) << c.kind << "/" << c.code;
        c.mark();
        EXPECT_EQ(mission_EvalCondition(&t), 1) << c.kind << "/" << c.code;
        EXPECT_EQ(mission_EvalCondition(&swapped), 0) << c.kind << "/" << c.code;
    }
    // Three marks at the same waypoint: the group to be cleared, its neighbour, and an object with
    // the same id 4. Clearing the wrong row or the wrong matrix would show.
    history_MarkGroupWaypoint(4, 1, 1);
    history_MarkGroupWaypoint(5, 1, 1);
    history_MarkObjectWaypoint(4, 1, 1);
    // The second word is the action's number and the fourth the id whose row is cleared.
    const MissionAction clearGroup{{0, 32, 0, 4, 0, 0, 0, 0}}, clearObject{{0, 33, 0, 4, 0, 0, 0, 0}};
    mission_DoAction(&clearGroup);
    EXPECT_EQ(history_TestWaypoint(kHistGroupWaypoint, 4, 1, 1), 0);
    EXPECT_EQ(history_TestWaypoint(kHistGroupWaypoint, 5, 1, 1), 1);
    // Object 4 keeps its mark until action 33 runs, so the two actions work on separate matrices.
    EXPECT_EQ(history_TestWaypoint(kHistObjectWaypoint, 4, 1, 1), 1);
    mission_DoAction(&clearObject);
    EXPECT_EQ(history_TestWaypoint(kHistObjectWaypoint, 4, 1, 1), 0);
}

// Every load resets the events, and with them the history.
TEST_F(HistoryTriggers, TheMissionsResetClearsEveryMatrix) {
    // One relation and one waypoint mark stand for the two sorts of matrix.
    history_MarkSpotGroupGroup(1, 2);
    history_MarkObjectWaypoint(3, 4, 5);
    // The load must succeed first, or the checks after it would say nothing about a loaded
    // mission.
    ASSERT_EQ(Load(kBmsDefaultDescription), 1);
    EXPECT_EQ(history_TestRelation(kHistSpotGroupGroup, 1, 2), 0);
    EXPECT_EQ(history_TestWaypoint(kHistObjectWaypoint, 3, 4, 5), 0);
}

}  // namespace
