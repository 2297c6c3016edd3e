// mkptl SET FOLDER: writes the .ptl fixtures of one set into FOLDER.
//   minimal   curve tables, one definition with two graphics and curve
//             modifiers, an effect
//   allkeys   one definition with every key off its default
//   edges     the flag and move names, a frame list, graphic2 alone, child
//             chains and loops, a missing curve, a member that is a table
//   hostile   texts past their buffers, 40 members, flip_frames 20
//   tga       the TGA fixtures (tga_set.h)
//   sample    the game folder's sample effects (sample_set.h)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mkptl/ptl_text.h"
#include "mkptl/sample_set.h"
#include "mkptl/tga_set.h"
#include "tool_support.h"

namespace {

using Sections = std::vector<PtlTextSection>;

// Writes lines of eight values under the keys tl1, tl2 and so on. v runs on from line to line:
// first 0, step 10 and 3 lines give 0 to 70, 80 to 150 and 160 to 230.
PtlTextSection table(const std::string& id, int first, int step, int lines) {
    PtlTextSection t{"tabledef", {}};
    t.Set("id", id);
    for (int line = 1, v = first; line <= lines; ++line) {
        std::string values;
        for (int i = 0; i < 8; ++i, v += step) values += (i ? ", " : "") + std::to_string(v);
        t.Set("tl" + std::to_string(line), values);
    }
    return t;
}

PtlTextSection particle(const std::string& id) { return ptltext_Particle(id); }

PtlTextSection effect(const std::string& id, const std::string& members) { return ptltext_Effect(id, members); }

// "ramp" has only 24 values here, while "fade" has 32 * 8 = 256, falling from 255 to 0. The curve
// keys show a table name alone and with a modifier after it, and the effect names the one
// definition, "smoke".
Sections minimalSet() {
    Sections s{table("ramp", 0, 10, 3), table("fade", 255, -1, 32)};
    s.push_back(particle("smoke")
                    .Set("alpha_func", "ramp invert")
                    .Set("scale_func", "fade")
                    .Set("graphic1", "smoke.tga, additive")
                    .Set("graphic2", "spark.tga, mod")
                    .Set("g2_scale_func", "ramp reverse")
                    .Set("g2_alpha_func", "fade"));
    s.push_back(effect("Effect_Minimal", "smoke"));
    return s;
}

Sections allKeysSet() {
    PtlTextSection p = particle("every_key");
    p.Set("child_id", "smoke")
        .Set("flags", "NEVERAGE | YAWANDPITCH | GLOBALWIND | AMBIENTCOLOR")
        .Set("move", "GRAVITATE ORBIT")
        .Set("emit_dur", 4.25)
        .Set("emit_dur_adj", 0.5)
        .Set("emit_rate", 12.0)
        .Set("emit_rate_adj", 1.5)
        .Set("emit_rate_func", "ramp reverse")
        .Set("emit_delay", 0.125)
        .Set("emit_burst", "3")
        .Set("emit_maxoverride", "40")
        .Set("emit_shape", "2")
        .Set3("emit_shape_size", 4, 5, 6)
        .Set3("emit_shape_size_skip", 1, 2, 3)
        .Set("y_offset", -2.5)
        .Set("z_offset", 7.75)
        .Set("age", 1.5)
        .Set("age_adj", 0.25)
        .Set("scale", 2.5)
        .Set("scale_adj", 0.75)
        .Set("scale_func", "fade invert")
        .Set("alpha", 0.625)
        .Set("alpha_func", "ramp")
        .Set("red_func", "ramp invert reverse")
        .Set("blue_func", "fade")
        .Set("green_func", "fade reverse")
        .Color("color1", 10, 20, 30)
        .Color("color2", 40, 50, 60)
        .Color("color3", 70, 80, 90)
        .Color("color4", 100, 110, 120)
        .Set("bump_scale", 0.125)
        .Set("spread", 45.0)
        .Set("spread_skip", 5.0)
        .Set3("orientation", 10, 20, 30)
        .Set3("orientationadj", 1, 2, 3)
        .Set("yaw_rot", 90.0)
        .Set("yaw_rot_adj", 9.0)
        .Set("pitch_rot", -45.0)
        .Set("pitch_rot_adj", 4.5)
        .Set("roll_rot", 180.0)
        .Set("roll_rot_adj", 18.0)
        .Set("speed", 33.0)
        .Set("speed_adj", 3.3)
        .Set("elastic", 0.5)
        .Set("gravity", -9.75)
        .Set3("gravity_mask", 0.5, 0, 0.25)
        .Set("drag", 0.05)
        .Set("orbitalspeed", 2.0)
        .Set("orbitalspeed_adj", 0.2)
        .Set3("orbital_axis", 0, 0, 1);
    // Fills collide_sound0 to collide_sound19 with hit0 to hit19, so each slot can be told from
    // the others.
    for (int i = 0; i < 20; ++i) p.Set("collide_sound" + std::to_string(i), "hit" + std::to_string(i));
    // One blend word for each graphic, taken by n - 1; a fifth graphic would need a fifth word.
    static const char* const kBlends[] = {"premult", "bump", "mod2x", "bumpadd"};
    for (int n = 1; n <= 4; ++n) {
        const std::string g = "g" + std::to_string(n) + "_";
        // Numbers follow n, so the four graphics stay distinct. For n = 2: "tex2.tga, bump", flip
        // rate 12, scale 3, scale_adj 1, alpha 0.5 and color1 2, 4, 6. Only the first graphic has
        // more than one frame.
        p.Set("graphic" + std::to_string(n), "tex" + std::to_string(n) + ".tga, " + kBlends[n - 1])
            .Set(g + "flip_frames", n == 1 ? "4" : "1")
            .Set(g + "flip_rate", std::to_string(10 + n))
            .Set(g + "scale", 1.0 + n)
            .Set(g + "scale_adj", 0.5 * n)
            .Set(g + "scale_func", "ramp")
            .Set(g + "alpha_func", "fade reverse")
            .Set(g + "red_func", "fade")
            .Set(g + "green_func", "ramp invert")
            .Set(g + "blue_func", "ramp")
            .Set(g + "alpha", 0.25 * n)
            .Color(g + "color1", n, 2 * n, 3 * n)
            .Color(g + "color2", 200, 201, 202 + n)
            .Color(g + "color3", 1, 1, n)
            .Color(g + "color4", 9, 8, n);
    }
    // Holds what "every_key" refers to: both curve tables, here with 256 values each, and "smoke",
    // its child. Without them its names would lead nowhere.
    return {table("ramp", 0, 1, 32), table("fade", 255, -1, 32),
            particle("smoke").Set("graphic1", "smoke.tga"), p};
}

// Each definition carries one special case and little else, so a wrong result points at its cause.
// The ids matter, as children, curves and effect members refer to them by name.
Sections edgesSet() {
    Sections s{table("ramp", 0, 1, 32)};
    s.push_back(particle("haze").Set("flags", "HAZE").Set("graphic1", "haze.tga"));
    s.push_back(particle("focal").Set("flags", "FOCALWINDFORCEAGING").Set("graphic1", "dust.tga"));
    s.push_back(particle("wander").Set("move", "WANDER").Set("graphic1", "dust.tga"));
    s.push_back(particle("bubble").Set("move", "BUBBLE").Set("graphic1", "dust.tga"));
    s.push_back(particle("orbit").Set("move", "ORBIT").Set("graphic1", "dust.tga"));
    s.push_back(particle("topalign").Set("flags", "TOPALIGN").Set("graphic1", "spark.tga, additive"));
    // The only frame list of this set: 12 frames, with a texture name in mixed case, so code that
    // looks for a lower-case ".tga" ending meets "Fire.TGA" here.
    s.push_back(particle("fire")
                    .Set("graphic1", "Fire.TGA, additive")
                    .Set("g1_flip_frames", "12")
                    .Set("g1_flip_rate", "15"));
    // Leaves graphic1 unset, so a reader cannot take the first graphic for granted or stop at the
    // first empty one.
    s.push_back(particle("g2alone")
                    .Set("graphic2", "two.tga, mod2x")
                    .Set("g2_scale", 3.5)
                    .Set("g2_flip_frames", "1"));
    // A chain of three: chain_a leads to chain_b and that to chain_c.
    s.push_back(particle("chain_a").Set("child_id", "chain_b").Set("graphic1", "a.tga"));
    // The child is written CHAIN_C but defined as chain_c, so the link is found only when ids are
    // compared without regard to case.
    s.push_back(particle("chain_b").Set("child_id", "CHAIN_C").Set("graphic1", "b.tga"));
    s.push_back(particle("chain_c").Set("graphic1", "c.tga"));
    // Its own child: following child ids without a limit would never end.
    s.push_back(particle("self").Set("child_id", "self").Set("graphic1", "s.tga"));
    // The same over two steps, loop_x to loop_y and back, which a check for a definition naming
    // itself does not catch.
    s.push_back(particle("loop_x").Set("child_id", "loop_y").Set("graphic1", "x.tga"));
    s.push_back(particle("loop_y").Set("child_id", "loop_x").Set("graphic1", "y.tga"));
    // Only the middle graphic names a table that is not in the set. The ones on either side use
    // "ramp", which shows whether a failed lookup disturbs its neighbours.
    s.push_back(particle("missing_curve")
                    .Set("graphic1", "one.tga")
                    .Set("g1_alpha_func", "ramp")
                    .Set("graphic2", "two.tga")
                    .Set("g2_alpha_func", "no_such_table")
                    .Set("graphic3", "three.tga")
                    .Set("g3_alpha_func", "ramp invert"));
    // "haze" is a particle but "ramp" is a table, so the second member's name exists and yet is no
    // particle definition.
    s.push_back(effect("Effect_TableMember", "haze, ramp"));
    return s;
}

// Stays well-formed as sections and keys; what strains a reader is the length of the texts, the
// frame counts and the number of members.
Sections hostileSet() {
    // The round brackets matter: std::string{100, 'i'} would be a list of two characters, "di",
    // not 100 times i.
    const std::string longId(100, 'i'), longTexture(300, 't'), longSound(40, 's');
    Sections s;
    // The id is also its own child id, so a reader that shortens both alike still gets a
    // definition that leads to itself. The curve's " invert" stands after 80 characters, where a
    // cut at a shorter length loses it. The frame counts are one large, one on a name without the
    // .tga ending, and one negative.
    s.push_back(particle(longId)
                    .Set("child_id", longId)
                    .Set("alpha_func", std::string(80, 'c') + " invert")
                    .Set("collide_sound0", longSound)
                    .Set("graphic1", longTexture + ".tga, " + std::string(70, 'b'))
                    .Set("graphic2", "many.tga")
                    .Set("g2_flip_frames", "20")
                    .Set("graphic3", "noframes.png")
                    .Set("g3_flip_frames", "5")
                    .Set("graphic4", "none.tga")
                    .Set("g4_flip_frames", "-3"));
    // Builds "m1, m2, ..., m40", with the comma only between names. No particle m1 to m40 is
    // defined in this set, so the lookups fail as well.
    std::string members;
    for (int i = 1; i <= 40; ++i) members += (i > 1 ? ", m" : "m") + std::to_string(i);
    s.push_back(effect("Effect_Forty", members));
    // The effect shares its 100-character id with the particle above and names it as its one
    // member, so both kinds of section hold the same id.
    s.push_back(effect(longId, longId));
    return s;
}

}  // namespace

// Returns 0 only once the set is written; wrong usage, an unknown set and a failed write all give
// 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "mkptl: usage: mkptl minimal|allkeys|edges|hostile|tga|sample FOLDER\n");
        return 1;
    }
    const std::string set = argv[1];
    // This set and "sample" are written by their own modules, which get the folder and report only
    // success or failure. They return here, before the text sets are looked up.
    if (set == "tga") {
        if (tgaset_Write(argv[2])) return 0;
        std::fprintf(stderr, "mkptl: cannot write the TGA files into %s\n", argv[2]);
        return 1;
    }
    if (set == "sample") {
        if (sampleset_Write(argv[2])) return 0;
        std::fprintf(stderr, "mkptl: cannot write the sample effects into %s\n", argv[2]);
        return 1;
    }
    // Filled by exactly one branch below; an unknown name returns before a file is opened.
    Sections sections;
    if (set == "minimal")
        sections = minimalSet();
    else if (set == "allkeys")
        sections = allKeysSet();
    else if (set == "edges")
        sections = edgesSet();
    else if (set == "hostile")
        sections = hostileSet();
    else {
        std::fprintf(stderr, "mkptl: no set named %s\n", argv[1]);
        return 1;
    }
    const std::string text = ptltext_Write(sections);
    // The file takes the set's name: "edges" with the folder out gives out/edges.ptl.
    const std::string path = std::string(argv[2]) + "/" + set + ".ptl";
    // The text goes out as its plain bytes, with no terminator added.
    if (!tool_WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()))) {
        std::fprintf(stderr, "mkptl: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
