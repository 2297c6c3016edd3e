/*
 * Builds a fixed set of curve tables, particles and effects as text sections and draws the
 * textures they use. The sections refer to each other by id strings alone: an effect lists
 * particle ids, a particle names its curves and its texture file. Nothing here checks those names,
 * so a renamed id or file must be changed wherever it is quoted. The definitions are written
 * first, then the textures, and the first failed write ends the run.
 */
#include "mkptl/sample_set.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "mkimage/tga_write.h"
#include "mkptl/ptl_text.h"
#include "tool_support.h"

namespace {

using Sections = std::vector<PtlTextSection>;

// A round soft spot of the colour, opaque in the middle and clear at the
// rim (the same both ways up: the reader takes every file as stored bottom
// row first).
std::vector<uint32_t> spot(uint32_t side, uint32_t rgb, double hardness) {
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
    // The centre lies between pixels when side is even: 31.5 for 64. The side must be at least 2,
    // since the next step divides by c.
    const double c = (side - 1) / 2.0;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            // The corners lie beyond the rim, where 1 - d is negative and pow with a fractional
            // exponent would give no number, so they are set to 0 first. A higher hardness fades
            // sooner: halfway out, 1.0 leaves 0.5 and 2.0 leaves 0.25.
            const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, hardness);
            // Adding 0.5 rounds the alpha to the nearest step. The colour must leave its top byte
            // clear, as it is merged with the alpha by a plain or.
            pixels[static_cast<size_t>(y) * side + x] = static_cast<uint32_t>(a * 255.0 + 0.5) << 24 | rgb;
        }
    return pixels;
}

// A curve from v0 at entry 0 to v1 at entry 255.
PtlTextSection ramp(const std::string& id, int v0, int v1) {
    PtlTextSection t{"tabledef", {}};
    t.Set("id", id);
    // 32 lines of 8 values make the 256 entries, under the keys tl1 to tl32.
    for (int line = 0; line < 32; ++line) {
        std::string values;
        for (int i = 0; i < 8; ++i) {
            const int e = line * 8 + i;
            // Multiplying before dividing keeps the slope in whole numbers and makes entry 255
            // exactly v1. From 64 to 255, entry 128 is 64 + 191 * 128 / 255 = 64 + 95 = 159.
            values += (i ? ", " : "") + std::to_string(v0 + (v1 - v0) * e / 255);
        }
        t.Set("tl" + std::to_string(line + 1), values);
    }
    return t;
}

PtlTextSection particle(const std::string& id) { return ptltext_Particle(id); }

PtlTextSection effect(const std::string& id, const std::string& members) { return ptltext_Effect(id, members); }

PtlTextSection smoke() {
    return particle("smoke_puff")
        .Set("graphic1", "smoke.tga, blend")
        .Set("alpha_func", "fade")
        .Set("scale_func", "grow")
        .Set("emit_dur", 4.0)
        .Set("emit_rate", 6.0)
        .Set("age", 3.0)
        .Set("age_adj", 0.5)
        .Set("scale", 2.0)
        .Set("speed", 2.0)
        .Set("gravity", -2.0)
        .Color("color1", 120, 120, 120);
}

// One rotor-wash effect: the game feeds its particles, one per call.
PtlTextSection rotorWash(const std::string& id, const char* texture, int r, int g, int b) {
    // Sets no emit_dur, emit_rate or emit_burst, unlike the smoke, because the game does the
    // feeding.
    return particle(id)
        .Set("graphic1", std::string(texture) + ", blend")
        .Set("alpha_func", "fade")
        .Set("scale_func", "grow")
        .Set("age", 1.5)
        .Set("scale", 3.0)
        .Set("speed", 6.0)
        .Set("drag", 0.5)
        .Color("color1", r, g, b);
}

Sections effects() {
    // These ids are the ones the particles name in alpha_func and scale_func.
    Sections s{ramp("fade", 255, 0), ramp("grow", 64, 255)};
    s.push_back(smoke());
    // The textures written below are flame_01.tga to flame_04.tga, with no plain flame.tga, so the
    // frame count of 4 has to change together with that list.
    s.push_back(particle("flame_core")
                    .Set("graphic1", "flame.tga, additive")
                    .Set("g1_flip_frames", "4")
                    .Set("g1_flip_rate", "12")
                    .Set("alpha_func", "fade")
                    .Set("emit_dur", 2.0)
                    .Set("emit_rate", 20.0)
                    .Set("age", 0.75)
                    .Set("speed", 3.0)
                    .Set("gravity", -4.0));
    s.push_back(particle("airexp_flash")
                    .Set("graphic1", "flash.tga, additive")
                    .Set("alpha_func", "fade")
                    .Set("emit_burst", "12")
                    .Set("emit_dur", 0.125)
                    .Set("emit_rate", 8.0)
                    .Set("age", 0.5)
                    .Set("speed", 30.0)
                    .Set("spread", 180.0));
    // The spark is reached only through this child_id; no effect lists it as a member.
    s.push_back(particle("airexp_smoke").Set("graphic1", "smoke.tga, blend").Set("child_id", "airexp_spark"));
    s.push_back(particle("airexp_spark").Set("graphic1", "spark.tga, additive").Set("flags", "ONEFRAME"));
    s.push_back(rotorWash("rw_dust", "dust.tga", 150, 130, 100));
    s.push_back(rotorWash("rw_water", "spray.tga", 220, 230, 240));
    s.push_back(rotorWash("rw_snow", "spray.tga", 250, 250, 255));
    s.push_back(rotorWash("rw_grass", "dust.tga", 90, 120, 60));
    s.push_back(rotorWash("rw_sand", "dust.tga", 210, 190, 140));
    s.push_back(effect("Effect_Smoke", "smoke_puff"));
    s.push_back(effect("Effect_Flame", "flame_core, smoke_puff"));
    s.push_back(effect("Effect_AirExp", "airexp_flash, airexp_smoke"));
    s.push_back(effect("Effect_RwDust", "rw_dust"));
    s.push_back(effect("Effect_RwWater", "rw_water"));
    s.push_back(effect("Effect_RwSnow", "rw_snow"));
    s.push_back(effect("Effect_RwGrass", "rw_grass"));
    s.push_back(effect("Effect_RwSand", "rw_sand"));
    // What the stock names without a definition of their own are copied from.
    s.push_back(effect("stockeffect", "smoke_puff"));
    return s;
}

}  // namespace

bool sampleset_Write(const std::string& folder) {
    std::error_code error;
    // With an error code passed, a file system error does not throw. The code is not looked at, so
    // the result rests on the writes below.
    std::filesystem::create_directories(folder + "/ptl", error);
    std::filesystem::create_directories(folder + "/tga", error);
    const std::string all = ptltext_Write(effects());
    // The loose copy of the smoke: read first, it stands for the packed one.
    const std::string loose = ptltext_Write(
        {ramp("fade", 255, 0), ramp("grow", 64, 255), smoke(), effect("Effect_Smoke", "smoke_puff")});
    // Files written before a failure stay in the folder.
    if (!tool_WriteFile(folder + "/effects.ptl", std::vector<uint8_t>(all.begin(), all.end())) ||
        !tool_WriteFile(folder + "/ptl/smoke.ptl", std::vector<uint8_t>(loose.begin(), loose.end())))
        return false;
    struct Texture {
        const char* name;
        uint32_t side, rgb;
        double hardness;
    };
    const Texture textures[] = {
        {"smoke.tga", 64, 0xFFFFFF, 1.5},    {"flash.tga", 64, 0xFFF0C0, 3.0},
        {"spark.tga", 16, 0xFFE080, 2.0},    {"dust.tga", 32, 0xFFFFFF, 1.0},
        {"spray.tga", 32, 0xFFFFFF, 2.0},    {"flame_01.tga", 32, 0xFFA040, 1.0},
        {"flame_02.tga", 32, 0xFF8030, 1.2}, {"flame_03.tga", 32, 0xFF6020, 1.5},
        {"flame_04.tga", 32, 0xFF4010, 2.0},
    };
    for (const Texture& t : textures)
        if (!tga_WriteFile(folder + "/tga/" + t.name, t.side, t.side, spot(t.side, t.rgb, t.hardness)))
            return false;
    return true;
}
