/*
 * Turns parsed sections of keys and value lists into the records of particles, effects and curve
 * tables. The three section readers pull their keys through small helpers; those for texts,
 * colours and curves leave a field alone when its key is absent, so defaults must be in place
 * beforehand. A particle's own values are read before its graphics, because each graphic takes
 * them as its starting values and then applies its own keys. Flags, moves and blend modes are
 * found by substring search. Texts and counts that are too large are cut and reported to the
 * message sink, and reading goes on.
 */
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "particles/ptl_file.h"

// Shared by the reader (ptl_ParseNames) and the writer (writeNames), so a definition comes back
// with the flags it was written with. Names are compared letter by letter: a changed spelling here
// would make files that hold the present one lose that flag without a message.
const PtlName kPtlFlagTable[kPtlFlagNames] = {
    {"NOVISNOUPDATE", 0x1},
    {"INITIALYCLIP", 0x2},
    {"NEVERAGE", 0x4},
    {"TOPALIGN", 0x8},
    {"ONMYDEATH", 0x10},
    {"USEPARENTSCALE", 0x20},
    {"USEPARENTCOLOR", 0x40},
    {"USEPARENTALPHA", 0x80},
    {"YAWANDPITCH", 0x100},
    {"HAZE", 0x200},
    {"GLOBALWIND", 0x400},
    {"FOCALWIND", 0x800},
    {"FOCALWINDFORCEAGING", 0x1000},
    {"COLLIDEBOUNCE", 0x2000},
    {"COLLIDESLIDE", 0x4000},
    {"COLLIDEKILL", 0x8000},
    {"EMITVECTOR", 0x10000},
    {"POSITIONINTERPOLATE", 0x20000},
    {"FOREVEREMIT", 0x40000},
    {"POSITIONRELATIVE", 0x80000},
    {"USEPARENTROTATIONS", 0x100000},
    {"GFXFLIPRAND", 0x200000},
    {"CONTROLEDALLIGNMENT", 0x400000},
    {"SIGNEDROTATIONS", 0x800000},
    {"ONEFRAME", 0x1000000},
    {"BURSTDISTRIBUTE", 0x2000000},
    {"AMBIENTCOLOR", 0x4000000},
};

// The table's order decides only the order in which the names are written; reading sets the same
// bits in any order.
const PtlName kPtlMoveTable[kPtlMoveNames] = {
    {"NORMAL", 0x1}, {"GRAVITATE", 0x2}, {"WANDER", 0x8}, {"BUBBLE", 0x10}, {"ORBIT", 0x4},
};

namespace {

// In test order: a name contained in another comes after it.
const PtlName kBlendTests[] = {
    {"additive", 1}, {"blend", 0}, {"premult", 2}, {"bumpadd", 6}, {"bump", 3}, {"mod2x", 5}, {"mod", 4},
};

// Does nothing without a sink or a send function, so callers need no test of their own. The text
// is cut to 255 characters and lives on this stack frame, so it is gone once send returns.
void sendMessage(const PtlMessageSink* messages, const char* format, ...) {
    if (!messages || !messages->send) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    messages->send(messages->user, kPtlMessageKind, text);
}

// Cut to size - 1 with a message; a cut text loses its trailing blanks, as
// the reader would trim them when the text is read back.
void copyText(const std::string& text, char* out, size_t size, const char* what,
              const PtlMessageSink* messages) {
    // The size includes the closing zero and must be at least 1, since size - 1 is unsigned and
    // would wrap at 0.
    size_t n = text.size();
    if (n > size - 1) {
        // Sent before the blanks are trimmed, so the message gives the limit and the kept text may
        // be shorter still.
        sendMessage(messages, "TOO LONG: %s cut to %zu characters", what, size - 1);
        n = size - 1;
        while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    }
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Points into the list itself rather than to a copy. A missing key and a key with an empty list
// both give null, so callers treat them alike.
const DefValue* firstItem(const DefSection& s, const char* key) {
    const DefValueList* list = s.FindValues(key);
    return list && !list->items.empty() ? &list->items[0] : nullptr;
}

// False means the key was absent and out is untouched; a text that had to be cut still counts as
// read. The key doubles as the name shown in the message.
bool readText(const DefSection& s, const char* key, char* out, size_t size, const PtlMessageSink* messages) {
    const DefValue* v = firstItem(s, key);
    if (!v) return false;
    copyText(v->text, out, size, key, messages);
    return true;
}

// The three number readers drop the section's found or not found result: for their callers a
// missing key is no error.
void readFloat(const DefSection& s, const char* key, float* out) { s.GetFloat(key, out); }
void readInt(const DefSection& s, const char* key, int32_t* out) { s.GetInt(key, out); }
void readVec3(const DefSection& s, const char* key, float out[3]) { s.GetFloat3(key, out); }

// Packs three values as 0x00RRGGBB: 255, 128, 0 becomes 0xFF8000. Fewer than three values leave
// the colour as it was, and more are ignored. Each part keeps its low 8 bits and is not clamped,
// so 256 becomes 0 and -1 becomes 255.
void readColor(const DefSection& s, const char* key, uint32_t* out) {
    const DefValueList* list = s.FindValues(key);
    if (!list || list->items.size() < 3) return;
    const auto part = [&](int i) { return static_cast<uint32_t>(list->items[i].intValue) & 255u; };
    *out = part(0) << 16 | part(1) << 8 | part(2);
}

// Splits "fade reverse" at its first blank into the name "fade" and the reverse modifier. A text
// without a blank is all name and leaves the modifier already in the reference.
void readCurve(const DefSection& s, const char* key, CurveRef* ref, const PtlMessageSink* messages) {
    const DefValue* v = firstItem(s, key);
    if (!v) return;
    const std::string& text = v->text;
    const size_t blank = text.find(' ');
    copyText(text.substr(0, blank), ref->name, sizeof ref->name, key, messages);
    if (blank != std::string::npos) ref->modifier = ptl_ParseCurveModifier(text.c_str() + blank + 1);
    // The pointer may belong to the former name, for instance one copied from the definition into
    // a graphic, so it must not outlive the change of name.
    ref->curve = nullptr;
}

// Works in place and touches only A to Z, so the result doesn't depend on the locale and other
// bytes stay as they are.
void lowerAscii(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

// The keys of graphic n (1 ... 4), made once: "graphicN" and "gN_<name>".
enum GraphicKey {
    kGraphic,
    kFlipFrames,
    kFlipRate,
    kScale,
    kScaleAdj,
    kScaleFunc,
    kAlphaFunc,
    kRedFunc,
    kGreenFunc,
    kBlueFunc,
    kAlpha,
    kColor1,
    kGraphicKeys = kColor1 + 4
};
// Number runs from 1 to kPtlGraphics and is not checked. The strings are static, so the c_str
// pointers that readGraphic keeps for its messages stay valid.
const std::string& graphicKey(int32_t number, GraphicKey which) {
    static const auto keys = [] {
        // Must follow the order of GraphicKey, which is used as the index. The first entry is
        // empty because kGraphic is built from "graphic" and the number alone.
        static const char* const kNames[kGraphicKeys] = {
            "",           "flip_frames", "flip_rate", "scale",      "scale_adj",
            "scale_func", "alpha_func",  "red_func",  "green_func", "blue_func",
            "alpha",      "color1",      "color2",    "color3",     "color4"};
        std::vector<std::vector<std::string>> made(kPtlGraphics);
        for (int32_t n = 0; n < kPtlGraphics; ++n)
            for (int32_t k = 0; k < kGraphicKeys; ++k)
                made[n].push_back(k == kGraphic ? "graphic" + std::to_string(n + 1)
                                                : "g" + std::to_string(n + 1) + "_" + kNames[k]);
        return made;
    }();
    return keys[number - 1][which];
}

// Reads graphic number into the next free slot, not into slot number - 1: with only graphic1 and
// graphic3 given, the second lands in slot 1 but still takes its values from the g3_ keys. A
// graphic without its main key is skipped whole, along with its gN_ keys.
void readGraphic(const DefSection& s, int32_t number, ParticleDefData* d, const PtlMessageSink* messages) {
    const char* key = graphicKey(number, kGraphic).c_str();
    const DefValueList* list = s.FindValues(graphicKey(number, kGraphic));
    if (!list || list->items.empty()) return;
    ParticleGraphic& g = d->graphics[d->graphicCount];
    copyText(list->items[0].text, g.texture, sizeof g.texture, key, messages);
    g.blendText[0] = 0;
    if (list->items.size() > 1) {
        copyText(list->items[1].text, g.blendText, sizeof g.blendText, key, messages);
        // The blend tests are written in lower case and strstr minds case, so "Additive" would
        // otherwise fall through to mode 0.
        lowerAscii(g.blendText);
    }
    g.blendMode = ptl_ParseBlendMode(g.blendText);
    // From here to the curve references the definition's values become the graphic's defaults,
    // which the gN_ keys below may replace. This is why the definition's own keys must have been
    // read already.
    std::memcpy(g.colors, d->colors, sizeof g.colors);
    g.alpha = d->alpha;
    g.scale = d->scale;
    g.scaleAdj = d->scaleAdj;
    g.scaleFunc = d->scaleFunc;
    g.alphaFunc = d->alphaFunc;
    g.redFunc = d->redFunc;
    g.greenFunc = d->greenFunc;
    g.blueFunc = d->blueFunc;

    // Also sets key, so that a message sent afterwards names the key just looked up.
    const auto keyOf = [&](GraphicKey which) {
        key = graphicKey(number, which).c_str();
        return key;
    };
    // The flip rate is looked up only when a frame count is given. A count below 1 becomes 1 and
    // one above kPtlMaxFrames becomes that limit.
    if (s.GetInt(keyOf(kFlipFrames), &g.flipFrames)) {
        if (g.flipFrames < 1 || g.flipFrames > kPtlMaxFrames) {
            sendMessage(messages, "BAD VALUE: %s %d kept to 1 ... %d", key, g.flipFrames, kPtlMaxFrames);
            g.flipFrames = g.flipFrames < 1 ? 1 : kPtlMaxFrames;
        }
        s.GetInt(keyOf(kFlipRate), &g.flipRate);
    }
    if (g.flipFrames > 1) {
        // The search for ".tga" runs on a lower-case copy, so "FIRE.TGA" passes while the stored
        // texture name keeps its own case.
        char lower[kPtlTextureSize];
        std::memcpy(lower, g.texture, sizeof lower);
        lowerAscii(lower);
        if (!std::strstr(lower, ".tga")) {
            sendMessage(messages, "BAD VALUE: frames of %s without \".tga\": one frame", g.texture);
            g.flipFrames = 1;
        }
    }
    readFloat(s, keyOf(kScale), &g.scale);
    readFloat(s, keyOf(kScaleAdj), &g.scaleAdj);
    readCurve(s, keyOf(kScaleFunc), &g.scaleFunc, messages);
    readCurve(s, keyOf(kAlphaFunc), &g.alphaFunc, messages);
    readCurve(s, keyOf(kRedFunc), &g.redFunc, messages);
    readCurve(s, keyOf(kGreenFunc), &g.greenFunc, messages);
    readCurve(s, keyOf(kBlueFunc), &g.blueFunc, messages);
    readFloat(s, keyOf(kAlpha), &g.alpha);
    for (int32_t c = 0; c < 4; ++c) readColor(s, keyOf(static_cast<GraphicKey>(kColor1 + c)), &g.colors[c]);
    // Counted last, when the slot is filled; the next graphic found goes into the slot after it.
    ++d->graphicCount;
}

}  // namespace

// Looks for each name anywhere in the text, so order and separators don't matter but case does. A
// name that contains another sets both bits: "FOCALWINDFORCEAGING" also holds "FOCALWIND" and
// gives 0x1800.
uint32_t ptl_ParseNames(const char* text, const PtlName* table, int32_t count) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < count; ++i)
        if (std::strstr(text, table[i].name)) bits |= table[i].bit;
    return bits;
}

// Both words may be present, in either order; a text with neither gives 0.
uint32_t ptl_ParseCurveModifier(const char* text) {
    return (std::strstr(text, "reverse") ? kPtlCurveReverse : 0u) |
           (std::strstr(text, "invert") ? kPtlCurveInvert : 0u);
}

// The in-place counterpart of readCurve for a reference whose name still holds the modifier words.
// The blank becomes the closing zero, and the text behind it is parsed before anything overwrites
// it.
void ptl_SplitCurveRef(CurveRef* ref) {
    char* blank = std::strchr(ref->name, ' ');
    if (!blank) return;
    *blank = 0;
    ref->modifier = ptl_ParseCurveModifier(blank + 1);
}

// The first match wins, so "bumpadd" is tested before "bump" and "mod2x" before "mod". An empty or
// unknown text gives 0, the same as "blend".
uint32_t ptl_ParseBlendMode(const char* text) {
    for (const PtlName& test : kBlendTests)
        if (std::strstr(text, test.name)) return test.bit;
    return 0;
}

// Indexed by mode, and each name parses back to its own index through ptl_ParseBlendMode. A mode
// of 7 or more is named "blend".
const char* ptl_BlendName(uint32_t mode) {
    static const char* const kNames[] = {"blend", "additive", "premult", "bump", "mod", "mod2x", "bumpadd"};
    return mode < 7 ? kNames[mode] : "blend";
}

void ptl_ReadParticleDef(const DefSection* section, ParticleDefData* d, const PtlMessageSink* messages) {
    const DefSection& s = *section;
    readText(s, "id", d->id, sizeof d->id, messages);
    if (readText(s, "child_id", d->childId, sizeof d->childId, messages)) d->hasChild = true;
    // Just the first item is examined, so the names stand together in one value, parted by blanks
    // as writeNames puts them. A key that is present replaces the earlier bits instead of adding
    // to them.
    if (const DefValue* v = firstItem(s, "flags"))
        d->flags = ptl_ParseNames(v->text.c_str(), kPtlFlagTable, kPtlFlagNames);
    if (const DefValue* v = firstItem(s, "move"))
        d->move = ptl_ParseNames(v->text.c_str(), kPtlMoveTable, kPtlMoveNames);
    readFloat(s, "emit_dur", &d->emitDur);
    readFloat(s, "emit_dur_adj", &d->emitDurAdj);
    readFloat(s, "emit_rate", &d->emitRate);
    readFloat(s, "emit_rate_adj", &d->emitRateAdj);
    readCurve(s, "emit_rate_func", &d->emitRateFunc, messages);
    readFloat(s, "emit_delay", &d->emitDelay);
    readInt(s, "emit_burst", &d->emitBurst);
    // Zero or a negative burst, from the file or from the caller's defaults, becomes 1.
    if (d->emitBurst < 1) d->emitBurst = 1;
    readInt(s, "emit_maxoverride", &d->emitMaxOverride);
    readInt(s, "emit_shape", &d->emitShape);
    readVec3(s, "emit_shape_size", d->emitShapeSize);
    readVec3(s, "emit_shape_size_skip", d->emitShapeSizeSkip);
    readFloat(s, "y_offset", &d->yOffset);
    readFloat(s, "z_offset", &d->zOffset);
    readFloat(s, "age", &d->age);
    readFloat(s, "age_adj", &d->ageAdj);
    readFloat(s, "scale", &d->scale);
    readFloat(s, "scale_adj", &d->scaleAdj);
    readCurve(s, "scale_func", &d->scaleFunc, messages);
    readFloat(s, "alpha", &d->alpha);
    readCurve(s, "alpha_func", &d->alphaFunc, messages);
    readCurve(s, "red_func", &d->redFunc, messages);
    readCurve(s, "blue_func", &d->blueFunc, messages);
    readCurve(s, "green_func", &d->greenFunc, messages);
    readColor(s, "color1", &d->colors[0]);
    readColor(s, "color2", &d->colors[1]);
    readColor(s, "color3", &d->colors[2]);
    readColor(s, "color4", &d->colors[3]);
    readFloat(s, "bump_scale", &d->bumpScale);
    readFloat(s, "spread", &d->spread);
    readFloat(s, "spread_skip", &d->spreadSkip);
    readVec3(s, "orientation", d->orientation);
    readVec3(s, "orientationadj", d->orientationAdj);
    readFloat(s, "yaw_rot", &d->yawRot);
    readFloat(s, "yaw_rot_adj", &d->yawRotAdj);
    readFloat(s, "pitch_rot", &d->pitchRot);
    readFloat(s, "pitch_rot_adj", &d->pitchRotAdj);
    readFloat(s, "roll_rot", &d->rollRot);
    readFloat(s, "roll_rot_adj", &d->rollRotAdj);
    readFloat(s, "speed", &d->speed);
    readFloat(s, "speed_adj", &d->speedAdj);
    readFloat(s, "elastic", &d->elastic);
    readFloat(s, "gravity", &d->gravity);
    readVec3(s, "gravity_mask", d->gravityMask);
    readFloat(s, "drag", &d->drag);
    readFloat(s, "orbitalspeed", &d->orbitalSpeed);
    readFloat(s, "orbitalspeed_adj", &d->orbitalSpeedAdj);
    readVec3(s, "orbital_axis", d->orbitalAxis);
    // Sounds are numbered from 0, whereas the graphics below are numbered from 1.
    for (int32_t i = 0; i < kPtlSounds; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "collide_sound%d", i);
        readText(s, key, d->collideSounds[i], sizeof d->collideSounds[i], messages);
    }
    // Starts the slots afresh, so reading into a used record replaces its graphics instead of
    // adding to them.
    d->graphicCount = 0;
    for (int32_t n = 1; n <= kPtlGraphics; ++n) readGraphic(s, n, d, messages);
}

// Without a pdefs key the member list and count stay as the caller left them. Otherwise the ids
// are copied in file order, duplicates included.
void ptl_ReadEffectDef(const DefSection* section, EffectDefData* out, const PtlMessageSink* messages) {
    readText(*section, "id", out->id, sizeof out->id, messages);
    const DefValueList* list = section->FindValues("pdefs");
    if (!list) return;
    size_t count = list->items.size();
    if (count > static_cast<size_t>(kPtlMaxMembers)) {
        sendMessage(messages, "TOO MANY: effect %s keeps its first %d pdefs of %zu", out->id, kPtlMaxMembers,
                    count);
        count = kPtlMaxMembers;
    }
    for (size_t i = 0; i < count; ++i)
        copyText(list->items[i].text, out->memberIds[i], kPtlIdSize, "pdefs", messages);
    out->memberCount = static_cast<int32_t>(count);
}

// Values are packed one after another through at, whatever line they come from: if tl1 holds three
// values, the first of tl2 goes to curve[3]. Values past kPtlTableLineValues in a line are
// ignored, and places never reached stay zero.
void ptl_ReadTableDef(const DefSection* section, TableData* out, const PtlMessageSink* messages) {
    readText(*section, "id", out->id, sizeof out->id, messages);
    std::memset(out->curve, 0, sizeof out->curve);
    out->modifier = 0;
    size_t at = 0;
    for (int32_t line = 1; line <= kPtlTableLines; ++line) {
        char key[16];
        std::snprintf(key, sizeof key, "tl%d", line);
        const DefValueList* list = section->FindValues(key);
        // The first missing line ends the table, so without tl3 a tl4 is not read.
        if (!list) break;
        for (size_t i = 0; i < list->items.size() && i < static_cast<size_t>(kPtlTableLineValues); ++i)
            out->curve[at++] = static_cast<uint8_t>(static_cast<uint32_t>(list->items[i].intValue) & 255u);
    }
}
