/*
 * Feeds small definition texts and fixture files through ptltest_Read and checks the PtlDefs that
 * come back, then hands such definitions to ptltest_Write and looks for the expected lines. The
 * two body helpers wrap a single block around a test's keys, so a case states just what it is
 * about. Limits are checked both on the stored values and on the messages gathered in PtlMessages.
 * The fixture tests join the two directions: text is read, written and read again, and the second
 * writing must equal the first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "ptl_text_util.h"
#include "testkit/fixtures.h"

namespace {

// The size check is an EXPECT, since an ASSERT cannot be used in a function that returns a value.
// A failed read therefore carries on, and the empty fallback keeps the caller from indexing an
// empty vector.
ParticleDefData particleOf(const std::string& body, PtlMessages* messages = nullptr) {
    PtlDefs defs = ptltest_Read("[particledef]\n{\n" + body + "\n}\n", messages);
    EXPECT_EQ(defs.particles.size(), 1u);
    return defs.particles.empty() ? ParticleDefData{} : defs.particles[0];
}

TableData tableOf(const std::string& body) {
    PtlDefs defs = ptltest_Read("[tabledef]\n{\n" + body + "\n}\n");
    EXPECT_EQ(defs.tables.size(), 1u);
    return defs.tables.empty() ? TableData{} : defs.tables[0];
}

// Names are searched for as case-sensitive text inside the value's first comma item.
// FOCALWINDFORCEAGING also contains FOCALWIND, so it sets two bits, 0x1800, while topalign sets
// none. In "NORMAL, WANDER" the comma ends the item and WANDER is not seen. Without a move key the
// default 0x1 stays, but an unknown word replaces it with 0.
TEST(PtlNames, MatchByTextWithinTheFirstItem) {
    const struct {
        const char* body;
        uint32_t flags, move;
    } cases[] = {
        {"flags = FOCALWINDFORCEAGING;", 0x1800, 0x1},
        {"flags = topalign;", 0, 0x1},
        {"flags = HAZE|TOPALIGN;", 0x208, 0x1},
        {"move = ORBIT GRAVITATE;", 0, 0x6},
        {"move = NORMAL, WANDER;", 0, 0x1},
        {"move = nothing;", 0, 0},
    };
    for (const auto& c : cases) {
        const ParticleDefData d = particleOf(std::string("id = p; ") + c.body);
        EXPECT_EQ(d.flags, c.flags) << c.body;
        EXPECT_EQ(d.move, c.move) << c.body;
    }
}

// The order of the comparisons matters because some names begin with others: mod2x must give 5 and
// not the 4 of mod, and premultblend must give 0 and not the 2 of premult. An unknown word such as
// glow gets mode 0, yet its lower-case text is kept.
TEST(PtlBlend, LongerNamesAreTestedFirstInLowerCase) {
    const struct {
        const char* value;
        uint32_t mode;
        const char* text;
    } cases[] = {
        {"x.tga, mod2x", 5, "mod2x"},   {"x.tga, bumpadd", 6, "bumpadd"}, {"x.tga, BUMP", 3, "bump"},
        {"x.tga, premultblend", 0, "premultblend"}, {"x.tga", 0, ""},     {"x.tga, Additive", 1, "additive"},
        {"x.tga, mod", 4, "mod"},       {"x.tga, premult", 2, "premult"}, {"x.tga, glow", 0, "glow"},
    };
    for (const auto& c : cases) {
        const ParticleDefData d = particleOf(std::string("graphic1 = ") + c.value + ";");
        // Fatal, because the checks below look at slot 0, which holds a read graphic only when the
        // count is 1.
        ASSERT_EQ(d.graphicCount, 1) << c.value;
        EXPECT_EQ(d.graphics[0].blendMode, c.mode) << c.value;
        EXPECT_STREQ(d.graphics[0].blendText, c.text) << c.value;
        EXPECT_STREQ(d.graphics[0].texture, "x.tga");
    }
}

TEST(PtlValues, ColoursPackEachComponentAndShortValuesKeepTheDefault) {
    const ParticleDefData read = particleOf(
        "color1 = 300, 256, -1; color2 = 1, 2; orbital_axis = 0, 0; gravity_mask = 0, 0, 0;"
        "graphic1 = a.tga; g1_color3 = 0, 0, 7;");
    // Each component keeps its low byte: 300 is 0x12C and leaves 0x2C, 256 leaves 0x00 and -1
    // leaves 0xFF. They are packed with the first component highest.
    EXPECT_EQ(read.colors[0], 0x002C00FFu);
    // Two components are too few for a colour, so the whole value is dropped and not filled up in
    // part.
    EXPECT_EQ(read.colors[1], kPtlDefaultColor);
    EXPECT_EQ(read.colors[2], kPtlDefaultColor);
    // The two zeros given are one short, so the default axis 0, 1, 0 survives and its middle value
    // is still 1.
    EXPECT_EQ(read.orbitalAxis[1], 1.0f);
    // Three zeros are a complete value and do replace the default of ones; zero is not taken for
    // "not given".
    EXPECT_EQ(read.gravityMask[0] + read.gravityMask[1] + read.gravityMask[2], 0.0f);
    // A graphic starts from the definition's colours.
    EXPECT_EQ(read.graphics[0].colors[0], 0x002C00FFu);
    EXPECT_EQ(read.graphics[0].colors[1], kPtlDefaultColor);
    // Only g1_color3 was given, so the graphic replaces its third colour and keeps the two it
    // started with.
    EXPECT_EQ(read.graphics[0].colors[2], 0x00000007u);
}

TEST(PtlValues, BurstBelowOneIsOne) {
    // Zero and negative bursts are both raised to 1, while 7 below passes through unchanged.
    for (const char* burst : {"0", "-5"}) EXPECT_EQ(particleOf(std::string("emit_burst = ") + burst + ";").emitBurst, 1);
    EXPECT_EQ(particleOf("emit_burst = 7;").emitBurst, 7);
}

// A tl line adds its values right behind those already stored, not at a fixed offset: after three
// values in tl1, the 4 of tl2 lands at index 3. A line gives at most eight values, so 9 and 10 are
// dropped and the 11 of tl2 follows at index 8. Reading ends at the first absent number, which is
// why tl2 without tl1 yields nothing. Values keep their low byte, so 256 becomes 0 and -1 becomes
// 255.
TEST(PtlTables, LinesFillOneAfterAnotherAndStopAtTheFirstMissing) {
    const struct {
        const char* body;
        std::vector<uint8_t> head;  // then zeros
    } cases[] = {
        {"id = t; tl1 = 1, 2, 3; tl2 = 4;", {1, 2, 3, 4}},
        {"id = t; tl2 = 4, 5;", {}},
        {"id = t; tl1 = 256, -1;", {0, 255}},
        {"id = t; tl1 = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10; tl2 = 11;", {1, 2, 3, 4, 5, 6, 7, 8, 11}},
        {"id = t; tl1 = 1; tl3 = 3;", {1}},
    };
    for (const auto& c : cases) {
        const TableData t = tableOf(c.body);
        EXPECT_STREQ(t.id, "t");
        EXPECT_EQ(t.modifier, 0u);
        std::vector<uint8_t> want(c.head);
        // Padding to the full curve size makes the comparison cover the unwritten tail too, so
        // stray bytes behind the given values fail the case.
        want.resize(kPtlCurveSize, 0);
        EXPECT_EQ(std::vector<uint8_t>(t.curve, t.curve + kPtlCurveSize), want) << c.body;
    }
}

TEST(PtlCurves, ModifierWordsAfterABlankAndInheritedWithoutOne) {
    const ParticleDefData d = particleOf(
        "alpha_func = a reverse invert; scale_func = s; red_func = r xinvertx;"
        "graphic1 = one.tga; graphic2 = two.tga; g2_alpha_func = b; g2_scale_func = c reverse;");
    EXPECT_STREQ(d.alphaFunc.name, "a");
    // Both words together give 3, whatever their order after the name.
    EXPECT_EQ(d.alphaFunc.modifier, 3u);
    EXPECT_STREQ(d.scaleFunc.name, "s");
    EXPECT_EQ(d.scaleFunc.modifier, 0u);
    // The modifier is found as text within the rest of the value, so xinvertx counts as invert.
    EXPECT_EQ(d.redFunc.modifier, kPtlCurveInvert);
    EXPECT_STREQ(d.graphics[0].alphaFunc.name, "a");
    EXPECT_STREQ(d.graphics[1].alphaFunc.name, "b");
    // g2_alpha_func names b without a modifier word, so the name changes but the 3 inherited from
    // the definition's alpha_func stays. g2_scale_func below brings its own word and gets that
    // one.
    EXPECT_EQ(d.graphics[1].alphaFunc.modifier, 3u);
    EXPECT_STREQ(d.graphics[1].scaleFunc.name, "c");
    EXPECT_EQ(d.graphics[1].scaleFunc.modifier, kPtlCurveReverse);

    // The split works in place on a single CurveRef: the name is shortened at the blank and the
    // modifier is set from what followed it.
    CurveRef ref{};
    std::strcpy(ref.name, "tbl invert");
    ptl_SplitCurveRef(&ref);
    EXPECT_STREQ(ref.name, "tbl");
    EXPECT_EQ(ref.modifier, kPtlCurveInvert);
}

TEST(PtlGraphics, FillSlotsInNumberOrder) {
    // graphic2 is the only graphic and so takes slot 0, but its extra keys still go by its number.
    // The scale must be 3.5 from g2_scale; the 9 of g1_scale belongs to a graphic that is not
    // there.
    const ParticleDefData alone = particleOf("graphic2 = two.tga, mod2x; g2_scale = 3.5; g1_scale = 9;");
    EXPECT_EQ(alone.graphicCount, 1);
    EXPECT_STREQ(alone.graphics[0].texture, "two.tga");
    EXPECT_EQ(alone.graphics[0].blendMode, 5u);
    EXPECT_EQ(alone.graphics[0].scale, 3.5f);

    const ParticleDefData gaps = particleOf("graphic1 = a.tga; graphic3 = c.tga; g3_flip_frames = 2; g3_flip_rate = 30;");
    ASSERT_EQ(gaps.graphicCount, 2);
    // With number 2 absent, graphic3 moves up into slot 1 and takes its g3_ values along.
    EXPECT_STREQ(gaps.graphics[1].texture, "c.tga");
    EXPECT_EQ(gaps.graphics[1].flipFrames, 2);
    EXPECT_EQ(gaps.graphics[1].flipRate, 30);

    EXPECT_EQ(particleOf("id = bare;").graphicCount, 0);
    // flip_rate is read only with flip_frames.
    EXPECT_EQ(particleOf("graphic1 = a.tga; g1_flip_rate = 30;").graphics[0].flipRate, 8);
}

// Frame counts are held to 1 through 16, and a texture that does not end in .tga, in either case
// of letters, is held to 1. So 20 becomes 16, -3 becomes 1, and 5 on a .png becomes 1.
TEST(PtlLimits, FramesAreClampedWithAMessage) {
    const struct {
        const char* body;
        int32_t frames;
    } cases[] = {
        {"graphic1 = a.tga; g1_flip_frames = 20;", 16},
        {"graphic1 = a.tga; g1_flip_frames = -3;", 1},
        {"graphic1 = a.png; g1_flip_frames = 5;", 1},
        {"graphic1 = Fire.TGA; g1_flip_frames = 12;", 12},
    };
    for (const auto& c : cases) {
        PtlMessages messages;
        EXPECT_EQ(particleOf(c.body, &messages).graphics[0].flipFrames, c.frames) << c.body;
        // The 12 stands for the one row that is accepted unchanged. Another accepted row with a
        // different count would need this condition widened.
        EXPECT_EQ(messages.texts.size(), c.frames == 12 ? 0u : 1u) << c.body;
        // The same two characters open the message in the effect member test, although the key at
        // fault sits on a different line of that text.
        for (const std::string& m : messages.texts) EXPECT_EQ(m.substr(0, 2), "5:");
    }
}

// Each stored text is one character shorter than its buffer, which leaves room for the terminator:
// 63, 31 or 259 characters here.
TEST(PtlLimits, LongTextsAreCutToTheirBuffersWithAMessage) {
    const std::string id(100, 'i'), texture(300, 't'), sound(40, 's'), blend(70, 'b');
    PtlMessages messages;
    const ParticleDefData d = particleOf("id = " + id + "; child_id = " + id + "; alpha_func = " + std::string(80, 'c') +
                                             " invert; collide_sound3 = " + sound + "; graphic1 = " + texture + ", " +
                                             blend + ";",
                                         &messages);
    EXPECT_EQ(std::string(d.id), id.substr(0, 63));
    EXPECT_EQ(std::string(d.childId), id.substr(0, 63));
    EXPECT_EQ(std::string(d.alphaFunc.name), std::string(63, 'c'));
    // The modifier is split off before the name is cut. The word invert stands behind 80
    // characters, well past the 63 kept, and would be lost the other way round.
    EXPECT_EQ(d.alphaFunc.modifier, kPtlCurveInvert);
    // Sound keys count from 0, so collide_sound3 is index 3, whereas graphic1 is index 0.
    EXPECT_EQ(std::string(d.collideSounds[3]), sound.substr(0, 31));
    EXPECT_EQ(std::string(d.graphics[0].texture), texture.substr(0, 259));
    EXPECT_EQ(std::string(d.graphics[0].blendText), blend.substr(0, 63));
    // One message for each text cut: id, child_id, the curve name, the sound, the texture and the
    // blend word. The graphic's inherited copy of the curve adds none.
    EXPECT_EQ(messages.texts.size(), 6u);

    // A cut that ends in a blank loses it, as the text would read back.
    const ParticleDefData blank = particleOf("id = " + std::string(62, 'x') + " yz;");
    // The id has 65 characters; the first 63 are the 62 letters and the blank, and dropping the
    // blank leaves 62.
    EXPECT_EQ(std::string(blank.id), std::string(62, 'x'));
}

TEST(PtlLimits, AnEffectKeepsItsFirst32Members) {
    std::string members;
    // Numbered names show which members were kept, not just how many.
    for (int i = 1; i <= 40; ++i) members += (i > 1 ? ", m" : "m") + std::to_string(i);
    PtlMessages messages;
    const PtlDefs defs = ptltest_Read("[effectdef]\n{\n\tid = e;\n\tpdefs = " + members + ";\n}\n", &messages);
    ASSERT_EQ(defs.effects.size(), 1u);
    EXPECT_EQ(defs.effects[0].memberCount, 32);
    EXPECT_STREQ(defs.effects[0].memberIds[0], "m1");
    EXPECT_STREQ(defs.effects[0].memberIds[31], "m32");
    // The eight members left over share a single message.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0].substr(0, 2), "5:");
}

// Only the end of the line is anchored, so a search for "id\t= p;" would also be met by a child_id
// line of that value. The given text may itself span several lines, which the block header checks
// use.
bool hasLine(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST(PtlWrite, ABareDefinitionWritesItsDefaults) {
    const std::string text = ptltest_Write(ptltest_Read("[particledef]\n{\n\tid = p;\n}\n"));
    for (const char* line : {"\n[particledef]\n{", "id\t= p;", "move\t= NORMAL ;", "lod\t= 0.000;", "\temit_dur\t= 10.000;",
                             "\tcolor1\t= 255, 255, 255;", "\tgravity_mask\t= 1.000, 1.000, 1.000;",
                             "\torbital_axis\t= 0.000, 1.000, 0.000;", "\temit_burst\t= 1;"})
        EXPECT_TRUE(hasLine(text, line)) << line << " in\n" << text;
    // These are searched for anywhere in the text, so "_func" rules out every curve key at once.
    for (const char* absent : {"flags", "child_id", "graphic1", "_func", "collide_sound"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_EQ(text.substr(text.size() - 3), "\n}\n");
}

TEST(PtlWrite, GraphicsCurvesAndFlagsInTheirCanonicalForm) {
    const std::string text = ptltest_Write(ptltest_Read(
        "[particledef]\n{\nid = q; child_id = kid; flags = TOPALIGN FOCALWINDFORCEAGING; move = ORBIT;"
        "alpha_func = ramp invert reverse; emit_rate_func = up reverse;"
        "graphic1 = smoke.tga, Premult; g1_flip_frames = 3; g1_alpha = 0.5; graphic2 = s.tga, glow;"
        "collide_sound7 = clank;\n}\n"));
    // The flags line has three names for the two given, because reading FOCALWINDFORCEAGING set
    // the FOCALWIND bit as well. The graphic's glow comes out as blend, the word for its mode 0,
    // and g1_alpha_func appears because the graphic inherited the definition's curve.
    for (const char* line : {"child_id\t= kid;", "flags\t= TOPALIGN FOCALWIND FOCALWINDFORCEAGING ;", "move\t= ORBIT ;",
                             "\talpha_func\t= ramp invert reverse;", "\temit_rate_func\t= up reverse;",
                             "\tgraphic1 =\tsmoke.tga, premult;", "\tg1_flip_frames\t= 3;", "\tg1_flip_rate\t= 8;",
                             "\tg1_alpha_func\t= ramp invert reverse;", "\tgraphic2 =\ts.tga, blend;",
                             "collide_sound7\t= clank;"})
        EXPECT_TRUE(hasLine(text, line)) << line << " in\n" << text;
    EXPECT_EQ(text.find("g1_alpha\t"), std::string::npos);  // a graphic's own alpha is not written
}

TEST(PtlWrite, EffectsAndTables) {
    PtlDefs defs = ptltest_Read("[effectdef]\n{\n\tid = e;\n\tpdefs = a, b;\n}\n[effectdef]\n{\n\tid = none;\n}\n"
                                "[tabledef]\n{\n\tid = t;\n\ttl1 = 1, 2, 3;\n}\n");
    const std::string text = ptltest_Write(defs);
    EXPECT_TRUE(hasLine(text, "\tpdefs = a, b;"));
    // An effect without members leaves an empty line where pdefs would stand.
    EXPECT_TRUE(hasLine(text, "\n[effectdef]\n{\n\tid = none;\n\n}"));
    EXPECT_TRUE(hasLine(text, "\ttl1 = 1, 2, 3, 0, 0, 0, 0, 0;"));
    // A table is written out through tl32 even when its tail is all zeros, so no line is missing
    // for the reader to stop at.
    EXPECT_TRUE(hasLine(text, "\ttl32 = 0, 0, 0, 0, 0, 0, 0, 0;"));
    defs.tables[0].modifier = kPtlCurveInvert;  // a variant writes nothing
    // With the effects gone the changed table is the only definition left, so empty output shows
    // that it was skipped.
    defs.effects.clear();
    EXPECT_EQ(ptltest_Write(defs), "");
}

// The text of a set mkptl wrote; empty when there is no such file.
std::string fixtureText(const char* set) {
    std::ifstream in(fixture_Folder("KESTREL_PTL_FIXTURES", KESTREL_PTL_FIXTURES) + "/" + set + ".ptl",
                     std::ios::binary);
    // A stream that failed to open yields no characters, which gives the empty result the callers
    // assert on.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// key -> value of every "key = value;" line, blanks and tabs around both dropped.
std::map<std::string, std::string> valuesOf(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The last semicolon ends the value, so one inside the value is kept.
        const size_t equals = line.find('='), end = line.rfind(';');
        if (equals == std::string::npos || end == std::string::npos) continue;
        const auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        // Blocks are not kept apart: a key that occurs again replaces the earlier value, so the
        // map holds the last one in the text.
        values[trim(line.substr(0, equals))] = trim(line.substr(equals + 1, end - equals - 1));
    }
    return values;
}

TEST(PtlFixture, EachSetReadsWritesAndReadsBackTheSame) {
    for (const char* set : {"minimal", "allkeys", "edges", "hostile"}) {
        const std::string file = fixtureText(set);
        ASSERT_FALSE(file.empty()) << set;
        const PtlDefs first = ptltest_Read(file);
        EXPECT_FALSE(first.particles.empty() && first.effects.empty() && first.tables.empty()) << set;
        // The first read may already have cut texts, as in the hostile set, so the file itself is
        // no yardstick. What must hold is that the written text, read and written again, no longer
        // changes.
        const std::string written = ptltest_Write(first);
        const PtlDefs again = ptltest_Read(written);
        EXPECT_EQ(again.particles.size(), first.particles.size()) << set;
        EXPECT_EQ(again.effects.size(), first.effects.size()) << set;
        EXPECT_EQ(again.tables.size(), first.tables.size()) << set;
        EXPECT_EQ(ptltest_Write(again), written) << set;
        // Both sizes bound the loop because the size checks above do not stop the test when they
        // fail.
        for (size_t i = 0; i < first.tables.size() && i < again.tables.size(); ++i)
            EXPECT_EQ(std::memcmp(first.tables[i].curve, again.tables[i].curve, kPtlCurveSize), 0) << set;
    }
}

TEST(PtlFixture, EveryKeyOffItsDefaultComesBackAsWritten) {
    const std::string file = fixtureText("allkeys");
    ASSERT_FALSE(file.empty());
    const PtlDefs defs = ptltest_Read(file);
    ASSERT_EQ(defs.particles.size(), 2u);
    const ParticleDefData& d = defs.particles[1];
    EXPECT_EQ(d.graphicCount, 4);

    // The second particle is written alone, so no other block can supply or overwrite a key in the
    // map.
    PtlDefs one;
    one.particles.push_back(d);
    const std::map<std::string, std::string> given = valuesOf(file), written = valuesOf(ptltest_Write(one));
    ParticleDefData defaults;
    defaults.SetDefaults();
    // Without graphics, the text holds just the lines the definition itself writes at its
    // defaults.
    defaults.graphicCount = 0;
    PtlDefs bare;
    bare.particles.push_back(defaults);
    // Every line the defaults write says something else for this definition.
    for (const auto& [key, value] : valuesOf(ptltest_Write(bare))) {
        if (key == "id" || key == "lod") continue;
        // Fatal, since at() below throws on a missing key.
        ASSERT_TRUE(written.count(key)) << key;
        // A key added to the writer's default output fails here until the second particle of
        // allkeys gives it a value other than the default.
        EXPECT_NE(written.at(key), value) << key;
    }
    // Numbers come back as mkptl wrote them (three decimals at most).
    int numbers = 0;
    for (const auto& [key, value] : given) {
        // Only values that start with a digit or a minus sign are compared; names, words and keys
        // the writer leaves out are passed over.
        if (!written.count(key) || value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-'))
            continue;
        if (key.rfind("tl", 0) == 0 || key.find("_alpha") != std::string::npos) continue;  // tables; a graphic's own alpha
        EXPECT_EQ(written.at(key), value) << key;
        ++numbers;
    }
    // Guards the loop above: if its filters came to skip nearly everything, the comparison would
    // pass without testing much.
    EXPECT_GT(numbers, 60);
    EXPECT_EQ(d.graphics[3].alpha, 1.0f);
    EXPECT_EQ(d.graphics[2].alphaFunc.modifier, kPtlCurveReverse);
}

TEST(PtlFixture, HostileTextsAreCutAndCounted) {
    const std::string file = fixtureText("hostile");
    ASSERT_FALSE(file.empty());
    PtlMessages messages;
    const PtlDefs defs = ptltest_Read(file, &messages);
    ASSERT_EQ(defs.particles.size(), 1u);
    ASSERT_EQ(defs.effects.size(), 2u);
    const ParticleDefData& d = defs.particles[0];
    // These are the same limits as in the tests on inline text, reached here from a file.
    EXPECT_EQ(std::strlen(d.id), 63u);
    EXPECT_EQ(std::strlen(d.graphics[0].texture), 259u);
    EXPECT_EQ(std::strlen(d.collideSounds[0]), 31u);
    EXPECT_EQ(d.graphics[1].flipFrames, 16);
    EXPECT_EQ(d.graphics[2].flipFrames, 1);
    EXPECT_EQ(d.graphics[3].flipFrames, 1);
    EXPECT_EQ(defs.effects[0].memberCount, 32);
    EXPECT_EQ(std::strlen(defs.effects[1].memberIds[0]), 63u);
    // A lower bound, so the fixture can gain further texts that are cut without changing this
    // test.
    EXPECT_GE(messages.texts.size(), 10u);
}

}  // namespace
