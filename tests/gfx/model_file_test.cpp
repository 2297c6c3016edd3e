// The .3DI reader over models mk3di's writer makes: the header checks, the
// tint, the bone bytes, the blocks skipped and kept, the index bases, the
// kind 2 conversion, the materials' colours and texture records, the
// register fix-up, the path flags and memory kinds per capability set, the
// collision runs, damaged files at every length, a block that cannot be
// had, and the release of everything a model owns.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "model_fixture.h"
#include "testkit/fixtures.h"

namespace {

using namespace modeltest;

using ModelFile = ModelTest;

// The value is stored lowest byte first at any offset, aligned or not. The caller keeps at + 4
// within the buffer.
void poke32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------
// Header

struct HeaderCase {
    const char* name;
    size_t offset;
    uint32_t value;
    // A width of 1 stores only the low byte of the value; any other width stores all four bytes.
    int width;
    int32_t result;
};

// Each case damages one field of a fresh sound file. The revision limit lies between 0x103 and
// 0x104 and is compared as a signed number, so 0xFFFFFFFB, which is -5, still passes.
TEST_F(ModelFile, HeaderChecksTakeVersionAndRevisionBeforeTheMagic) {
    const HeaderCase cases[] = {
        {"revision0x103", 4, 0x103, 4, 0},   {"revision0x104", 4, 0x104, 4, -1},
        {"negativeRevision", 4, 0xFFFFFFFB, 4, 0}, {"kindX", 2, 'X', 1, -1},
        {"kindS", 2, 'S', 1, 0},             {"version3", 3, 3, 1, -1},
        {"magicGQ", 1, 'Q', 1, -1},          {"magicXP", 0, 'X', 1, -1},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A vertex of kind M takes 44 bytes and one of kind S takes 48, so with two vertices the
        // 'S' case needs 2 * 4 = 8 bytes more than were written.
        Bytes b = modelBytes("kind M\nvertices 2");
        if (c.width == 1)
            b[c.offset] = static_cast<uint8_t>(c.value);
        else
            poke32(b, c.offset, c.value);
        // A kind letter changed after writing leaves the vertices of the
        // written kind: 'S' is given room for them.
        if (c.offset == 2 && c.value == 'S') b.resize(b.size() + 8, 0);
        writeFile("H.3DI", b);
        ModelRecord* r = nullptr;
        EXPECT_EQ(ReadFile("H.3DI", &r), c.result);
        // A refused kind letter must not reach the record, whose kind stays 0. The record is
        // handed back even though the read failed.
        if (c.result != 0 && c.offset == 2) {
            EXPECT_EQ(r->kind, 0);
        }
    }
}

// The diagnostic still holds the line written before the file was opened, so a missing file adds
// no line of its own.
TEST_F(ModelFile, AMissingFileFails) {
    ModelRecord* r = NewRecord();
    EXPECT_EQ(gpm_ReadModelFile(r, "NOWHERE.3DI"), -1);
    EXPECT_STREQ(gpm_File.diag, "Loading 'NOWHERE.3DI'\n");
}

// Without render models the read still succeeds and the vertices are kept. Kind M is stored as 1,
// and its vertices are 44 bytes apart, so the float at byte 44 is vertex 1's x.
TEST_F(ModelFile, NoRenderModelsLeavesEverySlotEmpty) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 3", &r), 0);
    for (ModelRModel* rm : r->header.blocks.rmodels) EXPECT_EQ(rm, nullptr);
    EXPECT_EQ(r->indexCount, 0);
    EXPECT_EQ(r->kind, 1);
    EXPECT_EQ(r->extendedVertex, 0);
    ASSERT_NE(r->header.blocks.vertices, nullptr);
    EXPECT_EQ(gpm_ReadFloat(r->header.blocks.vertices + 44), 1.0f);  // vertex 1 at x = 1
}

// The slot is filled even though the render model has no segments. Its matrices pointer is the
// model's own block and not a second copy.
TEST_F(ModelFile, ARenderModelOfAnEmptyBlobIsKept) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\nrmodel\nmatrices 1", &r), 0);
    ASSERT_NE(r->header.blocks.rmodels[0], nullptr);
    EXPECT_EQ(r->header.blocks.rmodels[0]->segmentCount, 0);
    EXPECT_EQ(r->header.blocks.rmodels[0]->matrices, r->header.blocks.matrices);
    EXPECT_EQ(r->header.blocks.rmodels[1], nullptr);
}

// ---------------------------------------------------------------------------
// Vertices

TEST_F(ModelFile, TheTintModulatesColoursClampedForRigidAndHalvedForPalette) {
    // Rigid and two-matrix colours are multiplied by the tint and divided by 128, with a clamp:
    // red 200 * 255 / 128 passes 255 and becomes FF, green 128 * 128 / 128 stays 80 and blue 128 *
    // 64 / 128 gives 40. Palette colours are divided by 256 instead, giving C7, 40 and 20, and so
    // never need the clamp.
    struct Case {
        char kind;
        uint32_t colourAt, size, expected;
    } const cases[] = {{'M', 24, 44, 0xFFFF8040}, {'S', 28, 48, 0xFFFF8040}, {'P', 40, 60, 0xFFC74020}};
    for (const Case& c : cases) {
        // The two tints differ only in their top byte and must give the same result, so the vertex
        // keeps its own alpha.
        for (uint32_t tint : {0x00FF8040u, 0xAAFF8040u}) {
            SCOPED_TRACE(std::string(1, c.kind) + " tint " + std::to_string(tint));
            gpm_File.tint = tint;
            ModelRecord* r = nullptr;
            ASSERT_EQ(Read(std::string("kind ") + c.kind + "\nvertices 2 colour=0xFFC88080", &r), 0);
            EXPECT_EQ(r->extendedVertex, c.kind == 'M' ? 0 : 1);
            for (uint32_t v = 0; v < 2; ++v)
                EXPECT_EQ(gpm_ReadU32(r->header.blocks.vertices + v * c.size + c.colourAt), c.expected);
        }
    }
    // A tint of 0 means no tint. Multiplying by it would turn the colours black, yet here they
    // come back unchanged, alpha included.
    gpm_File.tint = 0;
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1 colour=0x12C88080", &r), 0);
    EXPECT_EQ(gpm_ReadU32(r->header.blocks.vertices + 24), 0x12C88080u);
}

// Each of the four bone bytes is tried on its own, on a vertex that follows two sound ones, so a
// check of the first vertex or the first byte alone would not do. The 255 case needs an unsigned
// compare, as it would read as -1 in a signed byte.
TEST_F(ModelFile, PaletteBoneBytesMayReach15Only) {
    EXPECT_EQ(Read("kind P\nvertices 3 bones=15,15,15,15"), 0);
    for (const char* bones : {"16,0,0,0", "0,16,0,0", "0,0,16,0", "0,0,0,16", "255,0,0,0"}) {
        SCOPED_TRACE(bones);
        EXPECT_EQ(Read(std::string("kind P\nvertices 2\nvertices 1 bones=") + bones), -1);
    }
}

// The limit is inclusive: 32766 vertices load, and one more is refused with a line that names the
// file and both numbers.
TEST_F(ModelFile, AModelOfTooManyVerticesForABatchIsRefusedWithALine) {
    EXPECT_EQ(Read("kind M\nvertices 32766"), 0);
    EXPECT_EQ(Read("kind M\nvertices 32767"), -1);
    EXPECT_STREQ(gpm_File.diag, "'M.3DI' has 32767 vertices (max is 32766)\n");
}

// ---------------------------------------------------------------------------
// Optional blocks

TEST_F(ModelFile, OldLightInfoIsSkippedAndTheNextBlockReadAfterIt) {
    // Version 255 is dropped and version 256 is kept. The stream behind the dropped block is what
    // shows that exactly the block's size was passed over.
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 2\nlight version=255 entries=1\nstream", &r), 0);
    const ModelBlocks& b = r->header.blocks;
    EXPECT_EQ(b.lightInfo, nullptr);
    ASSERT_NE(b.vertexStream, nullptr);
    // Each vertex takes 24 bytes in the stream, so two take 48. Behind the 16-byte header, vertex
    // 1's binormal y lies at 24 + 12 + 4 = 40.
    EXPECT_EQ(gpm_ReadU32(b.vertexStream + 4), 48u);
    EXPECT_EQ(gpm_ReadFloat(b.vertexStream + 16), 1.0f);       // vertex 0's tangent x
    EXPECT_EQ(gpm_ReadFloat(b.vertexStream + 16 + 40), 1.0f);  // vertex 1's binormal y

    ASSERT_EQ(Read("kind M\nvertices 2\nlight version=256 entries=2\nstream", &r), 0);
    EXPECT_EQ(gpm_LightEntryCount(&r->header), 2);
    EXPECT_EQ(gpm_LightEntries(&r->header), r->header.blocks.lightInfo + 60);
    EXPECT_NE(r->header.blocks.vertexStream, nullptr);
}

// ---------------------------------------------------------------------------
// Render models

const char* const kTwoSegments =
    "kind M\nvertices 30\n"
    "rmodel\nmaterial\nmaterial flags=0x200\n"
    "segment\ngroup material=0 count=6\ngroup material=1 count=3 translucent\n"
    "segment items=2\ngroup material=1 count=9 first=10\ngroup material=0 count=3 item=1\n"
    "special material=1 count=6\n"
    "rmodel\nmaterial\nsegment\ngroup material=0 count=4\n";

// All the index lists of a model share one numbering. Every group's and special's first index is
// the sum of the counts before it, and the second render model carries on where the first one
// stops.
TEST_F(ModelFile, IndexBasesRunOverEveryListItemSegmentAndRenderModel) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read(kTwoSegments, &r), 0);
    ModelRModel* rm = r->header.blocks.rmodels[0];
    ASSERT_NE(rm, nullptr);
    ASSERT_EQ(rm->segmentCount, 2);
    ASSERT_EQ(rm->groupCount, 4);
    // The counts 6, 3, 9 and 3 give the bases 0, 6, 9 and 18. The special's six indices then start
    // at 21, the second render model's group at 27, and the total is 27 + 4 = 31.
    const int32_t firsts[] = {0, 6, 9, 18};
    for (int32_t g = 0; g < 4; ++g) EXPECT_EQ(gpm_ReadI32(rm->groups[g].bytes + kGroupFirstIndex), firsts[g]);
    EXPECT_EQ(gpm_ReadI32(rm->specials[0].bytes + kSpecialFirstIndex), 21);
    EXPECT_EQ(rm->groups[0].material, &rm->materials[0]);
    EXPECT_EQ(rm->groups[1].material, &rm->materials[1]);
    EXPECT_EQ(rm->specials[0].material, &rm->materials[1]);
    // The lists as the items give them.
    const ModelSegment& s1 = rm->segments[1];
    ASSERT_EQ(s1.itemCount, 2);
    // The translucent group is counted in list 1 and the opaque ones in list 0. The lists point
    // into the render model's single group array, in file order.
    EXPECT_EQ(rm->segments[0].items[0].counts[1], 1);
    EXPECT_EQ(s1.items[1].lists[0], &rm->groups[3]);
    EXPECT_EQ(gpm_ReadU16(s1.items[0].lists[0][0].bytes + kGroupIndexCount), 9);
    // The group starts at vertex 10, yet its second index reads 1, so the stored indices count
    // from the group's first vertex.
    EXPECT_EQ(gpm_ReadU16(s1.items[0].lists[0][0].indices + 2), 1);
    ModelRModel* second = r->header.blocks.rmodels[1];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gpm_ReadI32(second->groups[0].bytes + kGroupFirstIndex), 27);
    EXPECT_EQ(r->indexCount, 31);
    EXPECT_EQ(rm->binding, &r->bindings[0]);
    EXPECT_EQ(gpm_ReadI32(rm->header + kRModelKind), 1);
}

// A box description's 12 triangles: each lies on one face of the box, with
// that face's outward normal at all three corners, wound clockwise seen from
// outside (a left-handed view, as the front faces draw), and together they
// cover the whole surface.
TEST_F(ModelFile, ABoxIsTwelveTrianglesWoundFrontOutwardOverItsSixFaces) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(
        Read("kind M\nbox min=-1,0,-2 max=3,2,1\nrmodel\nmaterial\nsegment\ngroup material=0 count=36 quads",
             &r),
        0);
    // Each face has four vertices of its own, 6 * 4 = 24, because a shared corner could carry only
    // one normal. The 36 indices make the twelve triangles.
    ASSERT_EQ(gpm_VertexCount(&r->header), 24);
    const ModelRModel* rm = r->header.blocks.rmodels[0];
    ASSERT_NE(rm, nullptr);
    ASSERT_EQ(gpm_ReadU16(rm->groups[0].bytes + kGroupIndexCount), 36);
    const float lo[3] = {-1, 0, -2}, hi[3] = {3, 2, 1};
    // Reads float k of the vector that starts at byte `at` of vertex v. Offset 0 is the position
    // and 12 the normal, with 44 bytes to a vertex.
    auto field = [&](int32_t v, uint32_t at, int k) {
        return gpm_ReadFloat(r->header.blocks.vertices + v * 44 + at + 4 * k);
    };
    float area[6] = {};
    for (int t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        int32_t v[3];
        for (int c = 0; c < 3; ++c) v[c] = gpm_ReadU16(rm->groups[0].indices + 2 * (3 * t + c));
        float n[3], e1[3], e2[3];
        for (int k = 0; k < 3; ++k) {
            n[k] = field(v[0], 12, k);
            e1[k] = field(v[1], 0, k) - field(v[0], 0, k);
            e2[k] = field(v[2], 0, k) - field(v[0], 0, k);
        }
        // A box normal has one component that is not zero, and that component names the face's
        // axis. A normal of all zeros would leave -1 and stops the test before it is used as an
        // array index.
        int axis = -1;
        for (int k = 0; k < 3; ++k)
            if (n[k] != 0.0f) axis = k;
        ASSERT_NE(axis, -1);
        // Faces are numbered two to an axis, the negative side first: -x is 0 and +z is 5.
        const int face = 2 * axis + (n[axis] > 0 ? 1 : 0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(field(v[c], 0, axis), n[axis] > 0 ? hi[axis] : lo[axis]);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(field(v[c], 12, k), n[k]);
        }
        // Clockwise seen from outside in a left-handed frame: the edges'
        // cross product (the same formula in either frame) runs outward.
        const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
        const float facing = cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2];
        EXPECT_GT(facing, 0.0f);
        // The dot product with a unit normal is twice the triangle's area, hence the half. Each
        // face gathers the area of its own triangles.
        area[face] += facing / 2;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // A face's area is the product of the two other extents. The box measures 4 by 2 by 3, so
        // the x faces are 2 * 3 = 6, the y faces 3 * 4 = 12 and the z faces 4 * 2 = 8. These small
        // whole numbers are exact in a float, so no tolerance is needed.
        const float side = (hi[(axis + 1) % 3] - lo[(axis + 1) % 3]) * (hi[(axis + 2) % 3] - lo[(axis + 2) % 3]);
        EXPECT_EQ(area[2 * axis], side) << "face -" << axis;
        EXPECT_EQ(area[2 * axis + 1], side) << "face +" << axis;
    }
    // uv spans 0..1 across each face.
    for (int32_t i = 0; i < 24; ++i)
        for (uint32_t at : {28u, 32u}) {
            const float u = gpm_ReadFloat(r->header.blocks.vertices + i * 44 + at);
            EXPECT_TRUE(u == 0.0f || u == 1.0f) << i;
        }
}

// The three segments give bones 1 and 2 something to refer to. For kind S the span is a vertex
// count: twelve vertices from vertex 4 reach exactly the model's 16.
TEST_F(ModelFile, TwoMatrixGroupsTakeByteBonesAndACountedSpan) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind S\nvertices 16\nrmodel skinned\nmaterial\nsegment items=0 repeat=3\nskin\n"
                   "group material=0 count=12 bones=1,2 first=4",
                   &r),
              0);
    ModelRModel* rm = r->header.blocks.rmodels[0];
    ASSERT_NE(rm->skin, nullptr);
    ASSERT_EQ(rm->skinItemCount, 1);
    const uint8_t* g = rm->skinItems[0].lists[0][0].bytes;
    EXPECT_EQ(g[kGroupBones], 1);
    EXPECT_EQ(g[kGroupBones + 1], 2);
    EXPECT_EQ(g[kGroupBoneCount], 2);
    EXPECT_EQ(gpm_ReadI32(g + kGroupVertexSpan), 12);
    EXPECT_EQ(gpm_File.maxSkinSpan, 12);
    EXPECT_EQ(gpm_File.maxSkinIndices, 12);
}

// The maxima run over all the models read and are not reset by a new one. The span of 39 must come
// from the first model, as a palette span stays below the vertex count and the second has only 10
// vertices. The 40 indices come from the second, as the first has groups of 30 and 12.
TEST_F(ModelFile, SkinnedGroupsRaiseTheManagerMaxima) {
    ASSERT_EQ(Read("kind P\nvertices 40\nrmodel skinned\nmaterial\nsegment items=0 repeat=4\nskin\n"
                   "group material=0 count=30 bones=0,1,2,3\ngroup material=0 count=12 first=20 translucent"),
              0);
    ASSERT_EQ(Read("kind P\nvertices 10\nrmodel skinned\nmaterial\nsegment items=0\nskin\n"
                   "group material=0 count=40"),
              0);
    EXPECT_EQ(gpm_File.maxSkinSpan, 39);  // the highest index of a palette group
    EXPECT_EQ(gpm_File.maxSkinIndices, 40);
}

TEST_F(ModelFile, MaterialsTakeTheVariantsColourAndTextureRecord) {
    // The variant picks one triple of the nine colour numbers: variant 1 takes 40, 50, 60, which
    // is 0x28323C. It also picks one of the three texture ids, and an id is looked up among the
    // records and is not a position: id 9 finds record 1.
    const std::string model =
        "kind M\nvertices 3\ntexture 7 a.tga\ntexture 9 b.tga\n"
        "rmodel\n"
        "material colours=10,20,30,40,50,60,70,80,90 textures=7,9,7 source=2,1\n"
        "material textures=3,3,3 source=2,1\n"
        "material alphatex=9 textures=7,7,7 source=1,2\n"
        "material textures=7,7,7 source=1,1\n"
        "material flags=0x10 frame=100\nmaterial flags=0x10 frame=-100\n";
    const uint32_t colours[] = {0x0A141E, 0x28323C, 0x46505A};
    const int32_t records[] = {0, 1, 0};
    for (uint32_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        gpm_File.variant = v;
        ModelRecord* r = nullptr;
        ASSERT_EQ(Read(model, &r), 0);
        const ModelMaterial* m = r->header.blocks.rmodels[0]->materials;
        EXPECT_EQ(gpm_ReadU32(m[0].bytes + kMatColour), colours[v]);
        EXPECT_EQ(m[0].textureRecord, &r->textureRecords[records[v]]);
        EXPECT_EQ(m[1].textureRecord, nullptr);  // id 3 names no record
        // With source=1,2 the record comes from alphatex, id 9, and with source=2,1 from the
        // variant's textures. With source=1,1 the material has no record at all, although id 7
        // exists.
        EXPECT_EQ(m[2].textureRecord, &r->textureRecords[1]);
        EXPECT_EQ(m[3].textureRecord, nullptr);
        int16_t frame;
        std::memcpy(&frame, m[4].bytes + kMatFrameValue, 2);
        // The frame value is scaled and rounded alike for both signs: 100 becomes 62 and -100
        // becomes -62. Rounding down would have made the second -63.
        EXPECT_EQ(frame, 62);
        std::memcpy(&frame, m[5].bytes + kMatFrameValue, 2);
        EXPECT_EQ(frame, -62);
    }
    // A variant the reader has no colours for takes the first.
    gpm_File.variant = 7;
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read(model, &r), 0);
    EXPECT_EQ(gpm_ReadU32(r->header.blocks.rmodels[0]->materials[0].bytes + kMatColour), colours[0]);
}

TEST_F(ModelFile, TextureRecordsKeepTheirFieldsWithNamesTerminated) {
    // The values test the width and sign of each field: a name of 16 letters must still end in a
    // terminator, the id is negative, and 300 does not fit in one byte. The texture pointer stays
    // null, as reading the model loads no texture.
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\ntexture -2 ABCDEFGHIJKLMNOP second=mask.pcx flags=0x108 fallback=8,300", &r),
              0);
    ASSERT_EQ(r->textureRecordCount, 1);
    const ModelTextureRecord& t = r->textureRecords[0];
    EXPECT_STREQ(t.colourName, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(t.secondName, "mask.pcx");
    EXPECT_EQ(t.id, -2);
    EXPECT_EQ(t.loadFlags, 0x108);
    EXPECT_EQ(t.fallbackWidth, 8);
    EXPECT_EQ(t.fallbackHeight, 300);
    EXPECT_EQ(t.variant[0], nullptr);
}

// Hundreds of short records, then a long run: reads that cross the
// reader's read-ahead at every offset and one that starts inside it.
TEST_F(ModelFile, ManyShortRecordsAndALongRunReadBackWhole) {
    std::string text = "kind M\nvertices 300 colour=0xFF112233\n";
    // The two fallback sizes repeat after 7 and 11 records, so a pair comes round again only after
    // 77. A record read at the wrong place therefore shows in its sizes as well as in its name.
    for (int i = 0; i < 500; ++i)
        text += "texture " + std::to_string(i) + " t" + std::to_string(i) + ".tga fallback=" +
                std::to_string(1 + i % 7) + "," + std::to_string(1 + i % 11) + "\n";
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read(text, &r), 0);
    ASSERT_EQ(r->textureRecordCount, 500);
    for (int i = 0; i < 500; ++i) {
        const ModelTextureRecord& t = r->textureRecords[i];
        ASSERT_EQ(t.id, i);
        ASSERT_EQ(std::string(t.colourName), "t" + std::to_string(i) + ".tga");
        ASSERT_EQ(t.fallbackWidth, 1 + i % 7);
        ASSERT_EQ(t.fallbackHeight, 1 + i % 11);
    }
    // The long run is 300 * 44 = 13200 bytes of vertices, and every colour in it is looked at.
    ASSERT_EQ(gpm_VertexCount(&r->header), 300);
    for (int i = 0; i < 300; ++i) {
        uint32_t colour = 0;
        std::memcpy(&colour, r->header.blocks.vertices + i * 44 + 24, 4);
        ASSERT_EQ(colour, 0xFF112233u) << "vertex " << i;
    }
}

// ---------------------------------------------------------------------------
// Control registers

TEST_F(ModelFile, RegisterChannelsTakeTheRegisterNumbersOfTheirReferences) {
    // A channel is a kind byte followed by a parameter byte. For the kinds 0x71 and 0x72 the
    // parameter starts as an index into the model's references and is replaced by the register
    // number found for that name.
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 2\nrmodel nodes\n"
                   "material channel=80:0x71:1 channel=88:0x70:5 channel=108:0x72:0\n"
                   "segment items=0\nnode flags=0x5 channel=12:0x72:0 channel=36:0x71:1\n"
                   "ctrlreg FLICKER\nctrlreg DOOR_03\nctrlreg NO_SUCH_REG\nlight entries=2 channel=0x71:1",
                   &r),
              0);
    const uint8_t* refs = r->header.blocks.ctrlRegs;
    // References are 44 bytes apart with the register number at byte 16. FLICKER resolves to 9 and
    // DOOR_03 to 17, while an unknown name gets 0 and does not fail the read.
    EXPECT_EQ(gpm_ReadI32(refs + 16), 9);
    EXPECT_EQ(gpm_ReadI32(refs + 44 + 16), 17);
    EXPECT_EQ(gpm_ReadI32(refs + 88 + 16), 0);
    const ModelRModel* rm = r->header.blocks.rmodels[0];
    const uint8_t* m = rm->materials[0].bytes;
    // Parameter 1 names the second reference, DOOR_03, so it becomes 17. The channel at 108 names
    // reference 0 and becomes 9.
    EXPECT_EQ(m[81], 17);
    EXPECT_EQ(m[89], 5);  // kind 0x70 is not a register's
    EXPECT_EQ(m[109], 9);
    EXPECT_EQ(rm->nodeRecords[13], 9);
    EXPECT_EQ(rm->nodeRecords[37], 1);  // bit 4 and 5 clear: the scale channels are not fixed
    const uint8_t* entries = gpm_LightEntries(&r->header);
    // Light entries are 48 bytes apart, and the parameter in both must be replaced, not just the
    // first one.
    EXPECT_EQ(entries[1], 17);
    EXPECT_EQ(entries[48 + 1], 17);
}

TEST_F(ModelFile, WithoutAReferenceTableChannelsKeepTheirParameter) {
    ModelRecord* r = nullptr;
    // With no table there is nothing to look up, so 40 is kept and the read succeeds. Once a table
    // exists, an index past its end makes the read fail.
    ASSERT_EQ(Read("kind M\nvertices 2\nrmodel\nmaterial channel=80:0x71:40", &r), 0);
    EXPECT_EQ(r->header.blocks.rmodels[0]->materials[0].bytes[81], 40);
}

// ---------------------------------------------------------------------------
// Path flags and memory kinds

struct PathCase {
    Caps caps;
    char kind;
    // The path flags expected on segments 0 and 1: whether each has parts for the fixed path and
    // for the shader path.
    uint8_t fixed0, shader0, fixed1, shader1;
    // The expected anyShaderParts, then memoryKind[0] and memoryKind[1].
    int32_t any, a, b;
};

// Both forms have two segments and two materials. A rigid model carries its groups in the segments
// and marks material 1 with flag 0x200; a skinned one has empty segments, keeps its groups in the
// skin block and gives material 0 the shader number.
std::string pathModel(char kind, bool shaderMaterial) {
    if (kind == 'M')
        return std::string("kind M\nvertices 8\nrmodel\nmaterial\nmaterial flags=") + (shaderMaterial ? "0x200" : "0") +
               "\nsegment\ngroup material=0 count=3\ngroup material=1 count=3\n"
               "segment\ngroup material=1 count=3\ngroup material=0 count=3 translucent\n";
    return std::string("kind ") + kind + "\nvertices 8\nrmodel skinned\nmaterial shader=" +
           (shaderMaterial ? "3" : "0") + "\nmaterial\nsegment items=0 repeat=2\nskin\n" +
           "group material=0 count=3\ngroup material=1 count=3 translucent\n";
}

// The same model is read under four capability sets for each kind. Kind S expects no path flags
// and no shader parts under any of them, so only its memory kinds change.
TEST_F(ModelFile, PathFlagsAndMemoryKindsFollowTheCapabilities) {
    const PathCase cases[] = {
        {kDefaultCaps, 'M', 1, 1, 0, 1, 1, 2, 2},     {kMask6Caps, 'M', 1, 1, 1, 1, 1, 2, 1},
        {kNoTnLCaps, 'M', 1, 0, 1, 0, 0, 1, 1},       {kIndexedBlendCaps, 'M', 1, 1, 1, 1, 1, 2, 1},
        {kDefaultCaps, 'P', 0, 1, 0, 1, 1, 2, 2},     {kMask6Caps, 'P', 1, 1, 1, 1, 1, 1, 1},
        {kNoTnLCaps, 'P', 1, 1, 1, 1, 1, 1, 1},       {kIndexedBlendCaps, 'P', 1, 1, 1, 1, 1, 2, 1},
        {kDefaultCaps, 'S', 0, 0, 0, 0, 0, 2, 2},     {kMask6Caps, 'S', 0, 0, 0, 0, 0, 2, 0},
        {kNoTnLCaps, 'S', 0, 0, 0, 0, 0, 1, 1},       {kIndexedBlendCaps, 'S', 0, 0, 0, 0, 0, 2, 0},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.caps.name) + " " + c.kind);
        // The capabilities are set before the read because the flags and memory kinds are already
        // settled when it returns.
        setCaps(c.caps);
        ModelRecord* r = nullptr;
        ASSERT_EQ(Read(pathModel(c.kind, true), &r), 0);
        const ModelRModel* rm = r->header.blocks.rmodels[0];
        EXPECT_EQ(rm->segments[0].bytes[kSegFixedPath], c.fixed0);
        EXPECT_EQ(rm->segments[0].bytes[kSegShaderPath], c.shader0);
        EXPECT_EQ(rm->segments[1].bytes[kSegFixedPath], c.fixed1);
        EXPECT_EQ(rm->segments[1].bytes[kSegShaderPath], c.shader1);
        EXPECT_EQ(r->anyShaderParts, c.any);
        EXPECT_EQ(r->memoryKind[0], c.a);
        EXPECT_EQ(r->memoryKind[1], c.b);
    }
    // Without shader parts a rigid model on hardware T&L without vertex
    // shaders needs no buffer for shader drawing.
    setCaps(kMask6Caps);
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read(pathModel('M', false), &r), 0);
    EXPECT_EQ(r->anyShaderParts, 0);
    EXPECT_EQ(r->memoryKind[0], 2);
    EXPECT_EQ(r->memoryKind[1], 0);
}

// ---------------------------------------------------------------------------
// Collision model and its report

TEST_F(ModelFile, CollisionRunsAreHandedOutInOrderAndLaddersReported) {
    // The arrays lie back to back in one blob: two parts of 128 bytes, so the next array starts
    // 256 bytes on, and the volumes follow 64 bytes after that. The parts and volumes store only
    // counts, and the reader works out where each run starts.
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\ncollision parts=2 volumes=3 ladders=2 planes=4", &r), 0);
    const ModelCollision* c = r->header.blocks.collision;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->counts[kCollParts], 2u);
    EXPECT_EQ(c->arrays[kCollF], c->arrays[kCollParts] + 256);
    EXPECT_EQ(c->arrays[kCollVolumes], c->arrays[kCollF] + 64);
    const uint8_t* part1 = c->arrays[kCollParts] + 128;
    EXPECT_EQ(gpm_ReadU32(part1 + 32), 3u);  // part 1's volumes start after part 0's three
    // Volumes are 96 bytes apart, and the start of the plane run is at byte 76. Volume 0 has four
    // planes, so volume 1 starts at 4.
    EXPECT_EQ(gpm_ReadU32(c->arrays[kCollVolumes] + 96 + 76), 4u);
    // Reading does not put a record in the manager's list, so the test links it by hand. The
    // report and the unlinking on release both work from that list and its count.
    r->next = gpm_File.head;
    gpm_File.head = r;
    ++gpm_File.count;
    gpm_LogBoundsAndLadders();
    EXPECT_STREQ(gpm_File.diag, "'M.3DI' has 2 ladder volume(s)\n");

    ModelRecord* bare = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 1\ncollision volumes=0", &bare, "BARE.3DI"), 0);
    bare->next = gpm_File.head;
    gpm_File.head = bare;
    ++gpm_File.count;
    gpm_LogBoundsAndLadders();  // the later line, the model listed first
    EXPECT_STREQ(gpm_File.diag, "'M.3DI' has 2 ladder volume(s)\n");
    // The diagnostic keeps only the last line written. Once this model is freed and unlinked, the
    // report has only the bare one to name.
    gpm_FreeModelData(r);
    gpm_LogBoundsAndLadders();
    EXPECT_STREQ(gpm_File.diag, "'BARE.3DI' has no bounding data\n");
    EXPECT_EQ(gpm_File.count, 1);
    EXPECT_EQ(gpm_File.head, bare);
}

TEST_F(ModelFile, CollisionArraysAndRunsMustLieInTheBlob) {
    // No attach points or textures: the collision header at 240, its blob at 376.
    const Bytes good = modelBytes("kind M\nvertices 1\ncollision parts=1 volumes=1");
    // Every case changes one 32-bit field in a copy of the sound bytes. In the run cases part 0
    // claims two volumes where there is one, and its volume claims a plane where none was
    // described, so a run's end must be held against its array and not only against the blob.
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    } const cases[] = {{"blobShorterThanArrays", 244, 200},
                       {"partsPastBlob", 240 + 72, 3},
                       {"volumeRunPastArray", 376 + 28, 2},
                       {"planeRunPastArray", 376 + 128 + 72, 1},
                       {"blobPastFile", 244, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        poke32(b, c.at, c.value);
        writeFile("C.3DI", b);
        EXPECT_EQ(ReadFile("C.3DI"), -1);
    }
}

// ---------------------------------------------------------------------------
// Damaged and incomplete files

const char* const kEveryBlock =
    "kind M\nvertices 12\nattach TARGET\ntexture 1 a.tga\ncollision parts=1 volumes=2 planes=1\n"
    "rmodel nodes\nmaterial textures=1,1,1 source=2,1 channel=80:0x71:0\nsegment\ngroup material=0 count=6\n"
    "node\nspecial material=0 count=3\nprojector material=0\nctrlreg FLICKER\nmatrices 1\n"
    "light entries=1\nstream\noccluder\n";

// The file is cut at every length up to 400 bytes, the empty file included, and at every seventh
// beyond that. The block count must return to its starting value each time, so whatever was read
// before the cut has to be released too.
TEST_F(ModelFile, AFileCutAnywhereFailsAndLeavesNothingAllocated) {
    const Bytes whole = modelBytes(kEveryBlock);
    const uint32_t before = HeapBlocks();
    ModelRecord* r = nullptr;
    writeFile("W.3DI", whole);
    // The whole file is loaded first. Without that, a description that never loads would make
    // every cut seem to fail rightly.
    ASSERT_EQ(ReadFile("W.3DI", &r), 0);
    gpm_FreeModelData(r);
    EXPECT_EQ(HeapBlocks(), before);
    for (size_t n = 0; n < whole.size(); n += n < 400 ? 1 : 7) {
        writeFile("W.3DI", Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
        // The record starts zeroed, so blocks the reader never reached are null when it is freed.
        ModelRecord cut{};
        ASSERT_EQ(gpm_ReadModelFile(&cut, "W.3DI"), -1) << n << " bytes";
        gpm_FreeModelData(&cut);
        ASSERT_EQ(HeapBlocks(), before) << n << " bytes";
    }
}

// Freeing gives back what the record owns, clears its pointers and takes it off the list, but the
// record itself stays and can still be looked at afterwards.
TEST_F(ModelFile, FreeingReleasesEveryBlockAndUnlinksTheRecord) {
    const uint32_t before = HeapBlocks();
    ModelRecord* a = nullptr;
    ModelRecord* b = nullptr;
    ASSERT_EQ(Read(kEveryBlock, &a, "A.3DI"), 0);
    ASSERT_EQ(Read(kEveryBlock, &b, "B.3DI"), 0);
    // Each record is pushed at the head, so b ends up before a. The first release therefore tests
    // removing the head, the second removing the last one left.
    for (ModelRecord* r : {a, b}) {
        r->next = gpm_File.head;
        gpm_File.head = r;
        ++gpm_File.count;
    }
    EXPECT_GT(HeapBlocks(), before);
    gpm_FreeModelData(b);
    EXPECT_EQ(gpm_File.head, a);
    EXPECT_EQ(gpm_File.count, 1);
    gpm_FreeModelData(a);
    EXPECT_EQ(gpm_File.head, nullptr);
    EXPECT_EQ(gpm_File.count, 0);
    EXPECT_EQ(HeapBlocks(), before);
    EXPECT_EQ(a->header.blocks.rmodels[0], nullptr);
    EXPECT_EQ(a->textureRecords, nullptr);
}

// Each damage beside its sound twin, which loads: the failure is the
// damage's and no other's.
TEST_F(ModelFile, EachDamageFailsWhereItsSoundTwinLoads) {
    struct Case {
        const char* name;
        std::string sound, damaged;
    };
    // The base for the rigid cases: eight vertices, so 7 is the last index that loads, and one
    // material, so only material 0 exists.
    const std::string rigid = "kind M\nvertices 8\nrmodel\nmaterial\n";
    // Two segments and two nodes. Indices 0 and 1 are valid, and a node parent of 1 or a segment
    // of 1 is the last that loads.
    const std::string nodes = "kind M\nvertices 8\nrmodel nodes\nmaterial\nsegment items=0 repeat=2\n";
    // Sixteen segments, so bone 15 is the last that can be named and a group can list sixteen
    // different bones. The 17th entry in the damaged case repeats bone 15, so it fails by the
    // number of bones and not by their values.
    const std::string palette = "kind P\nvertices 8\nrmodel skinned\nmaterial\nsegment items=0 repeat=16\nskin\n";
    // The limits follow from sizes and sums. Indices are added to the group's first vertex: 4 + 3
    // = 7 loads and 4 + 4 = 8 does not. Two light entries need 60 + 2 * 48 = 156 bytes, and a
    // stream for eight vertices 8 * 24 = 192. An occluder has eight points, so the edge 0x0801
    // names a point 8 that is not there. A palette span is a highest index, so 7 is the last
    // allowed for eight vertices.
    const Case cases[] = {
        {"materialIndex", rigid + "segment\ngroup material=0", rigid + "segment\ngroup material=1"},
        {"specialMaterial", rigid + "special material=0 count=3", rigid + "special material=1 count=3"},
        {"projectorMaterial", rigid + "projector material=0", rigid + "projector material=1"},
        {"segments", "kind M\nvertices 8\nrmodel\nsegment items=0 repeat=64",
         "kind M\nvertices 8\nrmodel\nsegment items=0 repeat=65"},
        {"nodeParent", nodes + "node\nnode parent=1", nodes + "node\nnode parent=2"},
        {"nodeSegment", nodes + "node segment=1", nodes + "node segment=2"},
        {"nodeFrame", nodes + "node frame=1\nmatrices 2", nodes + "node frame=2\nmatrices 2"},
        {"channelRef", rigid + "ctrlreg FLICKER\nrmodel\nmaterial channel=96:0x71:0",
         rigid + "ctrlreg FLICKER\nrmodel\nmaterial channel=96:0x71:1"},
        {"lightRef", "kind M\nctrlreg FLICKER\nlight entries=1 channel=0x71:0",
         "kind M\nctrlreg FLICKER\nlight entries=1 channel=0x71:1"},
        {"bones", palette + "group material=0 bones=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
         palette + "group material=0 bones=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,15"},
        {"bonePastSegments", palette + "group material=0 bones=15", palette + "group material=0 bones=16"},
        {"index", rigid + "segment\ngroup material=0 index=7", rigid + "segment\ngroup material=0 index=8"},
        {"indexFromFirst", rigid + "segment\ngroup material=0 first=4 index=3",
         rigid + "segment\ngroup material=0 first=4 index=4"},
        {"span", rigid + "segment\ngroup material=0 first=2 span=6",
         rigid + "segment\ngroup material=0 first=2 span=7"},
        {"paletteSpan", palette + "group material=0 span=7", palette + "group material=0 span=8"},
        {"specialIndex", rigid + "special material=0 count=3 index=7", rigid + "special material=0 count=3 index=8"},
        {"lightShort", "kind M\nlight entries=2 size=156", "kind M\nlight entries=2 size=155"},
        {"occluderPoint", "kind M\noccluder facepoint=7", "kind M\noccluder facepoint=8"},
        {"occluderPlane", "kind M\noccluder faceplane=5", "kind M\noccluder faceplane=6"},
        {"occluderEdge", "kind M\noccluder edge=0x0701", "kind M\noccluder edge=0x0801"},
        {"occluderPoints", "kind M\noccluder", "kind M\noccluder points=0"},
        {"stream", "kind M\nvertices 8\nstream size=192", "kind M\nvertices 8\nstream size=191"},
        {"groupsPastBlob", "kind M\nvertices 8\nrmodel blob=416\nmaterial\nsegment\ngroup material=0 count=60",
         "kind M\nvertices 8\nrmodel blob=250\nmaterial\nsegment\ngroup material=0 count=60"},
        {"materialsPastBlob", "kind M\nvertices 8\nrmodel blob=416\nmaterial\nsegment\ngroup material=0 count=60",
         "kind M\nvertices 8\nrmodel blob=415\nmaterial\nsegment\ngroup material=0 count=60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound form is read first in each pair. A slip in the description would fail here and
        // not pass as the expected damage.
        EXPECT_EQ(Read(c.sound), 0);
        EXPECT_EQ(Read(c.damaged), -1);
    }
}

// A heap too small for a large collision blob.
class ModelFileSmallHeap : public ModelTest {
protected:
    // The heap has 0x100000 = 1048576 bytes, while 9000 collision parts of 128 bytes need 1152000,
    // so that block can never fit.
    ModelFileSmallHeap() : ModelTest(0x100000) {}
};

// A failed allocation is not a failed read: the result is 0 and the collision pointer stays null.
// The reader must still move past the blob in the file, or the render model, the references and
// the matrices behind it would come out wrong.
TEST_F(ModelFileSmallHeap, ABlockThatCannotBeHadIsPassedOverAndTheRestRead) {
    ModelRecord* r = nullptr;
    ASSERT_EQ(Read("kind M\nvertices 4\ncollision parts=9000 volumes=0\n"
                   "rmodel\nmaterial\nsegment\ngroup material=0 count=3\nctrlreg FLICKER\nmatrices 3",
                   &r),
              0);
    EXPECT_EQ(r->header.blocks.collision, nullptr);
    ASSERT_NE(r->header.blocks.rmodels[0], nullptr);
    EXPECT_EQ(r->indexCount, 3);
    EXPECT_EQ(gpm_ReadI32(r->header.blocks.ctrlRegs + 16), 9);
    // A matrix takes 64 bytes, so this is the last element of the third one, near the end of the
    // data. It shows that the read stayed in step to there.
    EXPECT_EQ(gpm_ReadFloat(r->header.blocks.matrices + 2 * 64 + 60), 1.0f);
}

// Each sample is copied into the current folder under its own name, since the reader is given a
// bare file name.
TEST_F(ModelFile, TheGameFoldersSampleModelsLoad) {
    const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
    for (const char* name : {"CRATE.3DI", "SOLDIER.3DI"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(game / name, name);
        ModelRecord* r = nullptr;
        ASSERT_EQ(ReadFile(name, &r), 0);
        ASSERT_NE(r->header.blocks.rmodels[0], nullptr);
        EXPECT_GT(r->indexCount, 0);
        ASSERT_EQ(r->textureRecordCount, 1);
        EXPECT_EQ(r->header.blocks.rmodels[0]->materials[0].textureRecord, &r->textureRecords[0]);
    }
    // The fixture's list holds its records in the order they were read, so entry 0 is the crate,
    // with the kind value of a kind M model, and entry 1 the soldier.
    EXPECT_EQ(records[0]->kind, 1);
    EXPECT_EQ(records[1]->kind, 3);
    EXPECT_NE(records[0]->header.blocks.occluders, nullptr);
}

// ---------------------------------------------------------------------------
// The files the build writes with mk3di

class ModelFixtures : public ModelTest {
protected:
    // The folder is looked up before the base class sets up the test, so the path is already held
    // when the tests copy their files from it.
    void SetUp() override {
        fixtures = fixture_Folder("KESTREL_3DI_FIXTURES", KESTREL_3DI_FIXTURES);
        ModelTest::SetUp();
    }
    std::filesystem::path fixtures;
};

// The sound files show that the fixtures can be loaded, and the damaged ones must each be refused.
// A damaged record lives on the stack and is freed at once, while the sound ones stay with the
// fixture until the end, so the heap is compared only after both loops.
TEST_F(ModelFixtures, WholeModelsLoadAndDamagedOnesFailCleanly) {
    const char* const good[] = {"rigid", "skinned", "twomatrix"};
    const char* const damaged[] = {
        "rmodels5", "negative_rmodels", "negative_attach", "negative_vertices", "negative_ctrlregs",
        "negative_matrices", "negative_occluders", "short", "header_cut", "groups_past_blob", "material_index",
        "special_material", "projector_material", "segments65", "node_parent", "node_segment", "node_frame",
        "channel_ref", "node_channel_ref", "light_channel_ref", "bones17", "bone_past_segments", "twomatrix_bone",
        "index_past_vertices", "span_past_vertices", "palette_span", "special_index", "light_short",
        "occluder_point", "occluder_plane", "occluder_edge", "occluder_no_points", "vertices32767", "bone_byte16",
        "stream_short"};
    const uint32_t before = HeapBlocks();
    for (const char* name : good) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(fixtures / (std::string(name) + ".3DI"), std::string(name) + ".3DI");
        ModelRecord* r = nullptr;
        EXPECT_EQ(ReadFile((std::string(name) + ".3DI").c_str(), &r), 0);
    }
    for (const char* name : damaged) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".3DI";
        std::filesystem::copy_file(fixtures / file, file);
        ModelRecord r{};
        // A release after each refusal keeps one damaged file's blocks from piling up under the
        // next. EXPECT lets the remaining names run when one of them fails.
        EXPECT_EQ(gpm_ReadModelFile(&r, file.c_str()), -1);
        gpm_FreeModelData(&r);
    }
    for (auto& r : records) gpm_FreeModelData(r.get());
    EXPECT_EQ(HeapBlocks(), before);
}

TEST_F(ModelFixtures, TheRigidModelHoldsWhatItsDescriptionGives) {
    std::filesystem::copy_file(fixtures / "rigid.3DI", "rigid.3DI");
    ModelRecord* r = nullptr;
    ASSERT_EQ(ReadFile("rigid.3DI", &r), 0);
    const ModelHeader* h = &r->header;
    EXPECT_EQ(gpm_AttachCount(h), 2);
    // Attach points are 48 bytes apart with the name at byte 32, so this is the name of the second
    // one.
    EXPECT_STREQ(reinterpret_cast<const char*>(h->blocks.attachPoints + 48 + 32), "scope");
    EXPECT_EQ(r->textureRecordCount, 2);
    EXPECT_EQ(h->blocks.rmodels[0]->projectors[0].material, &h->blocks.rmodels[0]->materials[0]);
    // The total is the sum over every index list in the model: 6 + 3 + 9 + 3 + 6 = 27.
    EXPECT_EQ(r->indexCount, 6 + 3 + 9 + 3 + 6);
    ASSERT_NE(h->blocks.occluders, nullptr);
    EXPECT_EQ(h->blocks.occluders[0].faceCount, 6);
    EXPECT_EQ(gpm_LightEntryCount(h), 2);
    // This is the parameter byte of the first entry. It holds the register number, so the
    // reference has already been replaced.
    EXPECT_EQ(gpm_LightEntries(h)[1], 17);  // DOOR_03
}

}  // namespace
