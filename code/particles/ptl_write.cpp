/*
 * Writes particle, effect and table definitions as bracketed text sections, using the keys and
 * name tables that the readers in ptl_read.cpp look for. Small helpers put out one line each and
 * omit flags, moves and curves that are empty. The particle writer holds a C locale for its whole
 * run because it prints floats. The other two print only texts and whole numbers and need none.
 */
#include <clocale>
#include <locale.h>

#include "particles/ptl_file.h"

namespace {

// The C locale for this thread while a definition writes itself, so "%f"
// writes a point whatever locale the program runs in.
class CLocaleScope {
public:
    // When no locale can be made, c_ is null, the thread keeps its own locale and the destructor
    // has nothing to undo.
    CLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (c_) previous_ = uselocale(c_);
    }
    ~CLocaleScope() {
        if (!c_) return;
        // The thread must be switched back before the locale is freed, because a locale still in
        // use may not be freed.
        uselocale(previous_);
        freelocale(c_);
    }
    // A copy would free the same locale a second time.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};

// Modifier bit 0 gives "invert" and bit 1 "reverse"; higher bits are ignored. The leading blank is
// what readCurve later splits the name at.
const char* modifierSuffix(uint32_t modifier) {
    static const char* const kSuffixes[] = {"", " invert", " reverse", " invert reverse"};
    return kSuffixes[modifier & 3u];
}

// Flags 0x9 come out as "NOVISNOUPDATE TOPALIGN " in table order, the blank after each name
// keeping them apart. With no bits set the whole line is left out.
void writeNames(FILE* f, const char* key, uint32_t bits, const PtlName* table, int32_t count) {
    if (bits == 0) return;
    std::fprintf(f, "%s\t= ", key);
    for (int32_t i = 0; i < count; ++i)
        if (bits & table[i].bit) std::fprintf(f, "%s ", table[i].name);
    std::fputs(";\n", f);
}

void writeCurve(FILE* f, const char* prefix, const char* key, const CurveRef& ref) {
    if (ref.name[0]) std::fprintf(f, "%s%s\t= %s%s;\n", prefix, key, ref.name, modifierSuffix(ref.modifier));
}

// The reverse of readColor: 0xFF8000 is written as 255, 128, 0. The top byte is not written.
void writeColor(FILE* f, const char* prefix, int32_t n, uint32_t color) {
    std::fprintf(f, "%scolor%d\t= %d, %d, %d;\n", prefix, n, static_cast<int>(color >> 16 & 255),
                 static_cast<int>(color >> 8 & 255), static_cast<int>(color & 255));
}

// Three decimals are kept, so 0.1234 is read back as 0.123.
void writeFloat(FILE* f, const char* key, float v) { std::fprintf(f, "\t%s\t= %5.3f;\n", key, v); }

void writeVec3(FILE* f, const char* key, const float v[3]) {
    std::fprintf(f, "\t%s\t= %5.3f, %5.3f, %5.3f;\n", key, v[0], v[1], v[2]);
}

}  // namespace

int32_t ptl_WriteParticleDef(FILE* f, const ParticleDefData& d) {
    const CLocaleScope cLocale;
    std::fputs("\n[particledef]\n{\n", f);
    std::fprintf(f, "id\t= %s;\n", d.id);
    // The reader takes the mere presence of child_id as having a child, so the key may appear only
    // when there is one.
    if (d.hasChild) std::fprintf(f, "child_id\t= %s;\n", d.childId);
    writeNames(f, "flags", d.flags, kPtlFlagTable, kPtlFlagNames);
    writeNames(f, "move", d.move, kPtlMoveTable, kPtlMoveNames);
    std::fprintf(f, "lod\t= %5.3f;\n\n", d.lod);

    writeFloat(f, "emit_dur", d.emitDur);
    writeFloat(f, "emit_dur_adj", d.emitDurAdj);
    writeFloat(f, "emit_rate", d.emitRate);
    writeFloat(f, "emit_rate_adj", d.emitRateAdj);
    writeCurve(f, "\t", "emit_rate_func", d.emitRateFunc);
    writeFloat(f, "emit_delay", d.emitDelay);
    std::fprintf(f, "\temit_burst\t= %d;\n", d.emitBurst);
    std::fprintf(f, "\temit_maxoverride\t= %d;\n", d.emitMaxOverride);
    writeFloat(f, "y_offset", d.yOffset);
    writeFloat(f, "z_offset", d.zOffset);
    std::fprintf(f, "\temit_shape\t= %d;\n", d.emitShape);
    writeVec3(f, "emit_shape_size", d.emitShapeSize);
    writeVec3(f, "emit_shape_size_skip", d.emitShapeSizeSkip);
    std::fputs("\n", f);

    writeFloat(f, "age", d.age);
    writeFloat(f, "age_adj", d.ageAdj);
    writeFloat(f, "alpha", d.alpha);
    for (int32_t c = 0; c < 4; ++c) writeColor(f, "\t", c + 1, d.colors[c]);
    writeFloat(f, "bump_scale", d.bumpScale);
    writeFloat(f, "scale", d.scale);
    writeFloat(f, "scale_adj", d.scaleAdj);
    writeCurve(f, "\t", "scale_func", d.scaleFunc);
    writeCurve(f, "\t", "alpha_func", d.alphaFunc);
    writeCurve(f, "\t", "red_func", d.redFunc);
    writeCurve(f, "\t", "green_func", d.greenFunc);
    writeCurve(f, "\t", "blue_func", d.blueFunc);
    std::fputs("\n", f);

    writeVec3(f, "orientation", d.orientation);
    writeVec3(f, "orientationadj", d.orientationAdj);
    writeFloat(f, "yaw_rot", d.yawRot);
    writeFloat(f, "yaw_rot_adj", d.yawRotAdj);
    writeFloat(f, "pitch_rot", d.pitchRot);
    writeFloat(f, "pitch_rot_adj", d.pitchRotAdj);
    writeFloat(f, "roll_rot", d.rollRot);
    writeFloat(f, "roll_rot_adj", d.rollRotAdj);
    writeFloat(f, "speed", d.speed);
    writeFloat(f, "speed_adj", d.speedAdj);
    writeFloat(f, "elastic", d.elastic);
    writeFloat(f, "gravity", d.gravity);
    writeVec3(f, "gravity_mask", d.gravityMask);
    writeFloat(f, "drag", d.drag);
    writeFloat(f, "spread", d.spread);
    writeFloat(f, "spread_skip", d.spreadSkip);
    writeFloat(f, "orbitalspeed", d.orbitalSpeed);
    writeFloat(f, "orbitalspeed_adj", d.orbitalSpeedAdj);
    writeVec3(f, "orbital_axis", d.orbitalAxis);

    // Slots are numbered from 1 without gaps, so graphics read from graphic1 and graphic3 are
    // written as graphic1 and graphic2. The second bound keeps the loop inside the array whatever
    // the count says.
    for (int32_t n = 1; n <= d.graphicCount && n <= kPtlGraphics; ++n) {
        const ParticleGraphic& g = d.graphics[n - 1];
        // The blend name comes from the mode, not from the text that was read, so unusual
        // spellings are written in their plain form.
        std::fprintf(f, "\tgraphic%d =\t%s, %s;\n", n, g.texture, ptl_BlendName(g.blendMode));
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "\tg%d_", n);
        std::fprintf(f, "%sflip_frames\t= %d;\n", prefix, g.flipFrames);
        std::fprintf(f, "%sflip_rate\t= %d;\n", prefix, g.flipRate);
        for (int32_t c = 0; c < 4; ++c) writeColor(f, prefix, c + 1, g.colors[c]);
        std::fprintf(f, "%sscale\t= %5.3f;\n", prefix, g.scale);
        std::fprintf(f, "%sscale_adj\t= %5.3f;\n", prefix, g.scaleAdj);
        writeCurve(f, prefix, "scale_func", g.scaleFunc);
        writeCurve(f, prefix, "alpha_func", g.alphaFunc);
        writeCurve(f, prefix, "red_func", g.redFunc);
        writeCurve(f, prefix, "green_func", g.greenFunc);
        writeCurve(f, prefix, "blue_func", g.blueFunc);
    }
    // Each sound keeps its own index, so an empty one in between doesn't shift those after it.
    for (int32_t i = 0; i < kPtlSounds; ++i)
        if (d.collideSounds[i][0]) std::fprintf(f, "collide_sound%d\t= %s;\n", i, d.collideSounds[i]);
    std::fputs("\n}\n", f);
    return 1;
}

// The ids are rows of kPtlIdSize characters, each ended by a zero. With no members the pdefs key
// is left out altogether.
int32_t ptl_WriteEffectDef(FILE* f, const char* id, const char (*memberIds)[kPtlIdSize], int32_t memberCount) {
    std::fprintf(f, "\n[effectdef]\n{\n\tid = %s;\n", id);
    if (memberCount > 0) {
        std::fputs("\tpdefs = ", f);
        for (int32_t i = 0; i < memberCount; ++i) std::fprintf(f, "%s%s", i ? ", " : "", memberIds[i]);
        std::fputs(";\n", f);
    }
    std::fputs("\n}\n", f);
    return 1;
}

int32_t ptl_WriteTableDef(FILE* f, const TableData& t) {
    // A table with a modifier is passed over and still reports 1, so the result doesn't tell
    // whether anything was written.
    if (t.modifier != 0) return 1;
    std::fprintf(f, "\n[tabledef]\n{\n\tid = %s;\n", t.id);
    // Every line is written with its full number of values, zeros included, so the reader, which
    // packs values one after another, puts each back at its old place.
    for (int32_t n = 0; n < kPtlTableLines; ++n) {
        std::fprintf(f, "\ttl%d = ", n + 1);
        for (int32_t i = 0; i < kPtlTableLineValues; ++i)
            std::fprintf(f, "%s%u", i ? ", " : "", static_cast<unsigned>(t.curve[n * kPtlTableLineValues + i]));
        std::fputs(";\n", f);
    }
    std::fputs("\n}\n", f);
    return 1;
}
