// The model writer's explicit vertices: a vertex line writes the very bytes
// a grid vertex of the same values does, in every kind, and a line short of
// its eight numbers or with a word that is no number is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mk3di/model_write.h"

namespace {

std::vector<uint8_t> build(const std::string& text) {
    std::vector<uint8_t> out;
    EXPECT_EQ(modelwrite_Build(text, &out), "") << text;
    return out;
}

TEST(ModelWriteVertex, AVertexLineWritesWhatTheGridWritesForTheSameValues) {
    // The grid's first two vertices: (0, 0, 0) and (1, 0, 0), normal +z,
    // uv (0, 0) and (1/64, 0).
    const std::string tail = "rmodel\nmaterial\nsegment\ngroup material=0 count=3 index=1\n";
    struct Case {
        const char* kind;
        const char* options;
    } cases[] = {{"M", "colour=0xFF102030"},
                 {"S", "colour=0xFF102030 weights=0.25"},
                 {"P", "colour=0xFF102030 bones=1,2,3,4 weights=0.5,0.25,0.125"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string head = std::string("kind ") + c.kind + "\n";
        const std::vector<uint8_t> grid = build(head + "vertices 2 " + c.options + "\n" + tail);
        const std::vector<uint8_t> placed = build(head + "vertex 0 0 0 0 0 1 0 0 " + c.options + "\n" +
                                                  "vertex 1.0 0 0 0 0 1 0.015625 0 " + c.options + "\n" + tail);
        EXPECT_EQ(placed, grid);
        // Another position is another file of the same length.
        const std::vector<uint8_t> moved = build(head + "vertex 0 0 0 0 0 1 0 0 " + c.options + "\n" +
                                                 "vertex 1 0.5 0 0 0 1 0.015625 0 " + c.options + "\n" + tail);
        EXPECT_EQ(moved.size(), grid.size());
        EXPECT_NE(moved, grid);
    }
}

TEST(ModelWriteVertex, ALineShortOfEightNumbersOrWithAWordIsRefusedOnItsLine) {
    const char* const lines[] = {"vertex", "vertex 1 2 3 0 0 1 0", "vertex 1 2 3 0 0 1 0 0 9",
                                 "vertex 1 2 3 0 0 1 0 v", "vertex 1 2 3 0 0 1 0 0.5x"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        std::vector<uint8_t> out;
        EXPECT_EQ(modelwrite_Build(std::string("kind M\n") + line + "\n", &out),
                  "line 2: a vertex needs X Y Z NX NY NZ U V");
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(modelwrite_Build("kind M\nvertex 0 0 0 0 0 1 0 0 weights=1\n", &out),
              "line 2: weights of a skinned kind");
}

}  // namespace
