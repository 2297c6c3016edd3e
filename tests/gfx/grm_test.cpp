// Face model files read from small texts in a game folder of the test's
// own: the word splitting, each keyword and the lines a reader must ignore,
// the parameter links and the morph they give, the eye quads, and the draw
// calls of each pass on the null executor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/glib2/gmaterial.h"
#include "gfx/grm.h"
#include "image_layer.h"

namespace {

using imgtest::Bytes;
using imgtest::Source;

// Gives each test one model record and a way to fill it from text. Morph and the model are public
// because the checks in the case table are lambdas outside the class and reach them through a
// reference to the fixture.
class Grm : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        grm_ResetProcess();
        // The record is made ready before any test body runs, so TearDown can release it even if
        // the test loads nothing.
        grm_InitModel(&model);
    }
    void TearDown() override {
        // Some tests have already released the textures or freed the arrays, so both calls must
        // accept an emptied model. They run before the base class tears down what it set up.
        grm_ReleaseTextures(&model);
        grm_FreeData(&model);
        ImageLayerTest::TearDown();
    }
    int32_t LoadText(const std::string& text) {
        // The bytes are copied without a terminating zero, so the file ends exactly with the
        // text's last character. A second call in the same test loads into the same record.
        Place(Source::Loose, "face.grm", Bytes(text.begin(), text.end()));
        return grm_Load(&model, "face.grm");
    }
public:
    // The vertex's morphed position.
    std::pair<float, float> Morph(int32_t vertex, float blend) const {
        float x = 0, y = 0;
        // The index is not checked here; the caller must have loaded a file that has this vertex.
        grm_MorphVertex(&model, &model.vertices[vertex], &x, &y, blend);
        return {x, y};
    }
    FaceModel model{};
};

TEST(GrmWords, SeparatorsQuotesAndTheEmptyWordAtTheEnd) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A run of spaces, tabs and commas counts as one separator. Quotes are dropped and only keep
    // separators inside the word, so a"b c"d becomes the single word ab cd. A separator after the
    // last word adds one empty word, but a line of nothing else gives none.
    const Case cases[] = {
        {"eye1center 0.3,0.45", {"eye1center", "0.3", "0.45"}},
        {"  vertex\t1 ,, 2", {"vertex", "1", "2"}},
        {"basetexture \"my face.tga\"", {"basetexture", "my face.tga"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"parm 1 2 ", {"parm", "1", "2", ""}},
        {"eyes,", {"eyes", ""}},
        {"   ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        GrmWords w;
        ASSERT_EQ(grm_SplitWords(c.line, std::strlen(c.line), &w), static_cast<int32_t>(c.words.size())) << c.line;
        for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(w.word[i], c.words[i]) << c.line;
        // The unused slots must hold empty strings, not leftovers, so that reading a word past the
        // count is harmless.
        for (int32_t i = w.count; i < kGrmWordsMax; ++i) EXPECT_STREQ(w.word[i], "") << c.line;
    }
}

TEST(GrmWords, AtMostThirtyWordsFromTheFirstThousandCharacters) {
    std::string many;
    // Forty words are offered; w30 to w39 must be dropped without touching memory past the last
    // slot.
    for (int i = 0; i < 40; ++i) many += "w" + std::to_string(i) + " ";
    GrmWords w;
    ASSERT_EQ(grm_SplitWords(many.data(), many.size(), &w), kGrmWordsMax);
    EXPECT_STREQ(w.word[29], "w29");
    // 995 letters and a space take 996 of the 1000 characters, which leaves four for the second
    // word: bcde.
    std::string longLine(995, 'a');
    longLine += " bcdefgh";
    ASSERT_EQ(grm_SplitWords(longLine.data(), longLine.size(), &w), 2);
    EXPECT_STREQ(w.word[1], "bcde");
}

// A .GRM text and what the loaded model must show.
struct FileCase {
    // Becomes part of the GoogleTest name, so it must be unique and hold no spaces or punctuation.
    const char* name;
    const char* text;
    std::function<void(Grm&, FaceModel&)> check;
};

// GoogleTest finds this by its name and argument types and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Two vertices, "lip" (0) and "brow" (1), one gesture of each parameter.
constexpr const char* kTwoGestures =
    "vertices 2\r\nvertex 0 0.5 0.6 lip\r\nvertex 1 0.4 0.2 brow\r\n"
    "gestures 2\r\ngesture 0 HAPPY\r\nparameters 1\r\nparm 0 0.1 -0.2 lip\r\n"
    "gesture 1 SAD\r\nparameters 2\r\nparm 0 0 0.05 brow\r\nparm 1 -0.1 0 LIP\r\n";

const FileCase kFileCases[] = {
    {"DefaultsWithoutAnyEyeLine", "basetexture faces\\smith.tga\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_STREQ(m.baseTexturePath, "faces\\smith.tga");
         EXPECT_FLOAT_EQ(m.eye1CenterX, 0.35f);
         EXPECT_FLOAT_EQ(m.eye1CenterY, 0.5f);
         EXPECT_FLOAT_EQ(m.eye2CenterX, 0.65f);
         EXPECT_FLOAT_EQ(m.eyeSizeX, 0.04f);
         EXPECT_FLOAT_EQ(m.eyeSizeY, 0.06f);
         EXPECT_FLOAT_EQ(m.eyeLimitX, 0.03f);
         EXPECT_FLOAT_EQ(m.eyeLimitY, 0.01f);
     }},
    {"NoExpressionGestureLeavesTheFaceUndeformed", "vertices 1\r\nvertex 0 0.5 0.5 lip\r\ngestures 1\r\n"
     "gesture 0 blink\r\nparameters 1\r\nparm 0 0.2 0.2 lip\r\n",
     [](Grm& t, FaceModel& m) {
         // The file has only blink, so neither name is found. Both indexes become -1 and the morph
         // returns the resting position exactly.
         grm_SelectGestures(&m, "NORMAL", "HAPPY");
         EXPECT_EQ(m.gestureA, -1);
         EXPECT_EQ(m.gestureB, -1);
         EXPECT_EQ(t.Morph(0, 0.5f), std::make_pair(0.5f, 0.5f));
     }},
    {"OnlyTheToGestureMovesByTheWholeOffsetAtEveryBlend", kTwoGestures,
     [](Grm& t, FaceModel& m) {
         // ANGRY is not in the file, so the first gesture takes the second one's index. Both
         // shares then add up to the whole offset at any blend: 0.5 + 0.1 and 0.6 - 0.2.
         grm_SelectGestures(&m, "ANGRY", "happy");
         EXPECT_EQ(m.gestureA, 0);
         EXPECT_EQ(m.gestureB, 0);
         for (const float blend : {0.0f, 0.3f, 1.0f}) {
             const auto [x, y] = t.Morph(0, blend);
             EXPECT_NEAR(x, 0.6f, 1e-6f);
             EXPECT_NEAR(y, 0.4f, 1e-6f);
         }
     }},
    {"TwoGesturesBlendAndNamesLinkIgnoringCase", kTwoGestures,
     [](Grm& t, FaceModel& m) {
         grm_SelectGestures(&m, "HAPPY", "SAD");
         const auto [x, y] = t.Morph(0, 0.25f);  // 0.75 of (0.1, -0.2), 0.25 of (-0.1, 0)
         EXPECT_NEAR(x, 0.5f + 0.075f - 0.025f, 1e-6f);
         EXPECT_NEAR(y, 0.6f - 0.15f, 1e-6f);
         // A gesture without the vertex's parameter adds nothing, so only a quarter of SAD's 0.05
         // counts, which is 0.0125.
         const auto [bx, by] = t.Morph(1, 0.25f);  // brow only in SAD
         EXPECT_NEAR(bx, 0.4f, 1e-6f);
         EXPECT_NEAR(by, 0.2f + 0.0125f, 1e-6f);
     }},
    {"VerticesNamedLikeNoParameterOrXxxStayAtRest",
     "vertices 2\r\nvertex 0 0.1 0.1 cheek\r\nvertex 1 0.2 0.2 xxx\r\ngestures 1\r\ngesture 0 HAPPY\r\n"
     "parameters 2\r\nparm 0 0.3 0.3 lip\r\nparm 1 0.3 0.3 xxx\r\n",
     [](Grm& t, FaceModel& m) {
         grm_SelectGestures(&m, "HAPPY", "HAPPY");
         // Parameter 0 means no link. The name xxx stays unlinked even though a vertex and a parm
         // line share it.
         EXPECT_EQ(m.vertices[0].parameter, 0);
         EXPECT_EQ(m.vertices[1].parameter, 0);
         EXPECT_EQ(t.Morph(0, 0.5f), std::make_pair(0.1f, 0.1f));
         EXPECT_EQ(t.Morph(1, 0.5f), std::make_pair(0.2f, 0.2f));
     }},
    {"AVertexIndexEqualToTheCountIsIgnored", "vertices 10\r\nvertex 10 0.5 0.5 a\r\nvertex 9 0.25 0.75 b\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_EQ(m.vertexCount, 10);
         // Room is kept apart from the count and may be larger, so an index must be tested against
         // the count: 10 is refused although there is room for 16.
         EXPECT_GE(m.vertexRoom, 16);
         EXPECT_FLOAT_EQ(m.vertices[9].y, 0.75f);
         EXPECT_STREQ(m.vertices[9].name, "b");
     }},
    {"AParmIndexEqualToTheParameterCountIsIgnored",
     "gestures 1\r\ngesture 0 SMIRK\r\nparameters 3\r\nparm 3 0.5 0.5 nose\r\nparm 2 0.01 -0.02 lip\r\n",
     [](Grm&, FaceModel& m) {
         const GrmGesture& g = m.gestures[0];
         EXPECT_EQ(g.parameterCount, 3);
         EXPECT_STREQ(g.parameters[2].name, "lip");
         EXPECT_FLOAT_EQ(g.parameters[2].dx, 0.01f);
         EXPECT_FLOAT_EQ(g.parameters[2].dy, -0.02f);
         // The two unset parameters bring the empty name first.
         EXPECT_EQ(g.parameters[2].parameter, 2);
         // Slot 3 lies just past the count, so an empty name there shows that the parm line with
         // index 3 wrote nothing.
         EXPECT_STREQ(g.parameters[3].name, "");
     }},
    {"CommaSeparatedEyeCentre", "eye1center 0.3,0.45\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_FLOAT_EQ(m.eye1CenterX, 0.3f);
         EXPECT_FLOAT_EQ(m.eye1CenterY, 0.45f);
     }},
    {"AQuotedPairIsOneWord", "eyetexture \"eye ball.tga\" mask.tga\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_STREQ(m.eyeTexturePath, "eye ball.tga");
         EXPECT_STREQ(m.eyeMaskPath, "mask.tga");
     }},
    {"EyeTexturesNeedBothFiles", "eyetexture a.tga b.tga\r\neyetexture c.tga\r\n",
     [](Grm&, FaceModel& m) {
         // The second line names one file only, so it changes neither path and the first pair
         // stays.
         EXPECT_STREQ(m.eyeTexturePath, "a.tga");
         EXPECT_STREQ(m.eyeMaskPath, "b.tga");
     }},
    {"TheLastLineWithoutLineEndAndLoneLineFeeds", "// a comment\neyesize 0.1 0.2\r\nEYELIMITS 0.5 0.25",
     [](Grm&, FaceModel& m) {
         // Three things at once: a line feed alone ends the comment line, keywords match in
         // capitals, and the last line counts without a line end.
         EXPECT_FLOAT_EQ(m.eyeSizeX, 0.1f);
         EXPECT_FLOAT_EQ(m.eyeSizeY, 0.2f);
         EXPECT_FLOAT_EQ(m.eyeLimitX, 0.5f);
         EXPECT_FLOAT_EQ(m.eyeLimitY, 0.25f);
     }},
    {"ATriangleWithACornerPastTheVertexCountIsIgnored",
     "vertices 3\r\ntriangles 2\r\ntri 0 0 1 3\r\ntri 1 2 1 0\r\ntri 1 0 -1 2\r\n",
     [](Grm&, FaceModel& m) {
         // The count is the declared one, not the number of accepted lines. Corner 3 is out of
         // range with three vertices, so triangle 0 keeps its zeros, and the later line with -1
         // must not overwrite triangle 1.
         EXPECT_EQ(m.triangleCount, 2);
         EXPECT_EQ(m.triangles[0].index[2], 0u);
         EXPECT_EQ(m.triangles[1].index[0], 2u);
         EXPECT_EQ(m.triangles[1].index[1], 1u);
     }},
    {"ParametersBeforeAnyGestureAreIgnored",
     "gestures 2\r\nparameters 4\r\nparm 0 0.5 0.5 lip\r\ngesture 1 FEAR\r\n",
     [](Grm&, FaceModel& m) {
         // The parameters line comes before any gesture is current, so it has nowhere to go, and
         // the gesture line after it does not pick it up.
         EXPECT_EQ(m.gestures[0].parameterCount, 0);
         EXPECT_EQ(m.gestures[1].parameterCount, 0);
         EXPECT_STREQ(m.gestures[0].parameters[0].name, "");
     }},
    {"TheCurrentGestureFollowsItsArrayWhenItGrows",
     "gestures 1\r\ngesture 0 HAPPY\r\ngestures 40\r\nparameters 1\r\nparm 0 0.1 0 lip\r\n",
     [](Grm&, FaceModel& m) {
         // Growing from 1 to 40 gestures may move the array. The current gesture must be found
         // again in the new one, or the parm line would miss HAPPY.
         EXPECT_EQ(m.gestureCount, 40);
         EXPECT_STREQ(m.gestures[0].name, "HAPPY");
         EXPECT_EQ(m.gestures[0].parameterCount, 1);
         EXPECT_STREQ(m.gestures[0].parameters[0].name, "lip");
     }},
    {"MissingArgumentsReadAsZeroOrEmpty",
     "vertices 2\r\nvertex 1 0.5 0.5 lip\r\nvertex 0\r\neyesize 0.2\r\nbasetexture\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_FLOAT_EQ(m.vertices[0].x, 0.0f);
         EXPECT_FLOAT_EQ(m.vertices[0].y, 0.0f);
         EXPECT_STREQ(m.vertices[0].name, "");
         // A keyword with one number still sets both values: the missing height becomes 0 and does
         // not keep its default of 0.06.
         EXPECT_FLOAT_EQ(m.eyeSizeX, 0.2f);
         EXPECT_FLOAT_EQ(m.eyeSizeY, 0.0f);
         EXPECT_STREQ(m.baseTexturePath, "");
     }},
    {"NegativeCountsAreIgnored",
     "vertices 4\r\nvertices -1\r\ntriangles -3\r\ngestures 1\r\ngesture 0 SAD\r\nparameters 2\r\n"
     "parameters -2\r\nparameters 40\r\n",
     [](Grm&, FaceModel& m) {
         EXPECT_EQ(m.vertexCount, 4);
         EXPECT_EQ(m.triangleCount, 0);
         EXPECT_EQ(m.triangles, nullptr);
         // The count goes from 2, past the ignored -2, to 40, which is cut to the size a gesture
         // can hold.
         EXPECT_EQ(m.gestures[0].parameterCount, kGrmGestureParameters);
     }},
};

class GrmFile : public Grm, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GrmFile, Loads) {
    // Stops here if the load fails, since the checks index the arrays without testing them for
    // null.
    ASSERT_EQ(LoadText(GetParam().text), kGrmOk);
    GetParam().check(*this, model);
}

INSTANTIATE_TEST_SUITE_P(Cases, GrmFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST_F(Grm, ParameterNamesPast64TakeNoParameter) {
    // Three gestures of 32 distinct names: names 1 to 63 find their places,
    // the rest none, and vertices named after them stay at rest.
    std::string text = "vertices 2\r\nvertex 0 0 0 n62\r\nvertex 1 0 0 n63\r\ngestures 3\r\n";
    for (int g = 0; g < 3; ++g) {
        text += "gesture " + std::to_string(g) + " HAPPY\r\nparameters 32\r\n";
        // Names run on across gestures: gesture 1 holds n32 to n63, so its slot 30 is n62 and slot
        // 31 is n63. Name n takes place n + 1, because place 0 means none, and the places end at
        // 63.
        for (int i = 0; i < 32; ++i)
            text += "parm " + std::to_string(i) + " 0.1 0.1 n" + std::to_string(g * 32 + i) + "\r\n";
    }
    ASSERT_EQ(LoadText(text), kGrmOk);
    EXPECT_EQ(model.gestures[0].parameters[0].parameter, 1);
    EXPECT_EQ(model.gestures[1].parameters[30].parameter, 63);  // n62
    EXPECT_EQ(model.gestures[1].parameters[31].parameter, 0);   // n63, the 65th name
    EXPECT_EQ(model.gestures[2].parameters[31].parameter, 0);
    EXPECT_EQ(model.vertices[0].parameter, 63);
    EXPECT_EQ(model.vertices[1].parameter, 0);
}

TEST_F(Grm, AMissingFileFailsAndAReusedRecordStartsAfresh) {
    EXPECT_EQ(grm_Load(&model, "absent.grm"), kGrmNoFile);
    ASSERT_EQ(LoadText(kTwoGestures), kGrmOk);
    grm_FreeData(&model);
    EXPECT_EQ(model.vertices, nullptr);
    // Freeing clears the pointers but leaves the counts, so code that walks an array must test its
    // pointer too. The next load sets the counts back to zero.
    EXPECT_EQ(model.vertexCount, 2);
    // A second file that names no arrays leaves none, not the old counts.
    ASSERT_EQ(LoadText("eyesize 0.1 0.1\r\n"), kGrmOk);
    EXPECT_EQ(model.vertexCount, 0);
    EXPECT_EQ(model.gestureCount, 0);
    EXPECT_EQ(model.gestureA, -1);
}

TEST_F(Grm, TheEyeOffsetMovesTheEyeQuads) {
    // The line carries no numbers, so the default centres and sizes hold.
    ASSERT_EQ(LoadText("eyes\r\n"), kGrmOk);
    grm_SetDrawRect(0, 0, 256, 256);
    grm_SetEyeOffset(&model, 0.02f, 0.0f);
    TLVertex eye[4];
    // The size is measured from the centre to each side: 0.35 + 0.02 - 0.04 gives the left edge
    // 0.33, and adding 0.04 instead gives 0.41.
    grm_BuildEye(&model, 0, eye);
    // x from 0.33 to 0.41, y from 0.44 to 0.56 of the target.
    const float corner[4][2] = {{0.33f, 0.44f}, {0.41f, 0.44f}, {0.33f, 0.56f}, {0.41f, 0.56f}};
    // Positions are cut to whole pixels, not rounded: 0.41 * 256 is 104.96 and becomes 104.
    const float pixel[4][2] = {{84, 112}, {104, 112}, {84, 143}, {104, 143}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(eye[i].x, pixel[i][0]) << i;
        EXPECT_FLOAT_EQ(eye[i].y, pixel[i][1]) << i;
        // The second texture coordinates keep the uncut fractions, so they can differ from the
        // pixel position by part of a pixel.
        EXPECT_NEAR(eye[i].tu1, corner[i][0], 1e-6f) << i;
        EXPECT_NEAR(eye[i].tv1, corner[i][1], 1e-6f) << i;
        // The low bit of i picks the column and the next bit the row, so the corners run top left,
        // top right, bottom left, bottom right.
        EXPECT_EQ(eye[i].tu0, static_cast<float>(i & 1));
        EXPECT_EQ(eye[i].tv0, static_cast<float>(i >> 1));
        EXPECT_EQ(eye[i].diffuse, 0xFF808080u);
    }
    grm_BuildEye(&model, 1, eye);
    // The same offset moves the second eye: 0.65 + 0.02 - 0.04 is 0.63, or 161.28 pixels before
    // the cut.
    EXPECT_FLOAT_EQ(eye[0].x, 161.0f);  // 0.63 of 256
}

TEST_F(Grm, EachPassDrawsThePictureAndEveryTriangleWithThreeCorners) {
    // Room for 100000 triangles of which two are given, and one with two
    // equal corners.
    ASSERT_EQ(LoadText("vertices 3\r\ntriangles 100000\r\ntri 0 0 1 2\r\ntri 1 2 1 0\r\ntri 2 1 1 0\r\n"),
              kGrmOk);
    grm_SetDrawRect(0, 0, 256, 256);
    ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    const auto draws = [&](int32_t pass) {
        // The log is emptied first, so the number returned belongs to this one grm_Draw call.
        rec.ClearLog();
        grm_Draw(&model, 0.5f, pass);
        int n = 0;
        for (const gfx8::rec::Entry& e : Calls())
            n += e.method == gfx8::Method::DrawPrimitive || e.method == gfx8::Method::DrawPrimitiveUP;
        return n;
    };
    // One call for the picture and one for each usable triangle. The triangles never given have
    // all corners 0 and are skipped like the one with two equal corners.
    EXPECT_EQ(draws(1), 1 + 2);
    EXPECT_EQ(draws(0), 1 + 2 + 2);
    // A vertex count that shrinks below a triangle's corners drops it; a
    // model without arrays draws the picture alone.
    model.vertexCount = 2;
    // Both remaining triangles use vertex 2, which is now out of range, so the corners must be
    // tested while drawing as well as while loading.
    EXPECT_EQ(draws(1), 1);
    grm_FreeData(&model);
    // The triangles are gone but pass 0 still makes its two further calls, so these do not depend
    // on the arrays.
    EXPECT_EQ(draws(0), 1 + 2);
    Ghw::EndScene();
}

TEST_F(Grm, TexturesComeByBareNameAndGoWithTheirMaterials) {
    Place(Source::Loose, "smith.tga", imgtest::Tga{.type = 2, .depth = 32, .width = 1, .height = 1,
                                                   .data = {1, 2, 3, 4}}.Build());
    // Only smith.tga exists, yet the model asks for faces\smith.bmp: folder and extension are
    // dropped before the search.
    ASSERT_EQ(LoadText("basetexture faces\\smith.bmp\r\neyetexture art/eye.x mask\r\n"), kGrmOk);
    // Other materials may already be alive, so the counts below are taken relative to this one.
    const uint32_t materials = GObject::LiveCount(kGMaterial);
    grm_LoadTextures(&model);
    ASSERT_NE(model.baseTexture, nullptr);
    EXPECT_EQ(model.normalTexture, nullptr);
    EXPECT_EQ(model.eyeTexture, nullptr);
    // Three materials are made although only one picture was found; the eye material simply has no
    // texture.
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materials + 3);
    ASSERT_NE(model.eyeMaterial, nullptr);
    EXPECT_EQ(model.eyeMaterial->texture0, nullptr);
    grm_ReleaseTextures(&model);
    // The pointers must be cleared, because TearDown releases the same model again.
    EXPECT_EQ(model.baseTexture, nullptr);
    EXPECT_EQ(model.eyeMaterial, nullptr);
    EXPECT_EQ(GObject::LiveCount(kGMaterial), materials);
}

}  // namespace
