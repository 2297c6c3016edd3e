/*
 * Converts vs.1.1 and ps.1.1 programs between packed words and Instr records, checks them against
 * the rules of their shader model and prints them as assembly text. ir_Decode drives the reading:
 * it tests the header, then decodes an instruction, encodes it again to find stray bits, checks it
 * and appends it to the program. CheckState carries what earlier instructions did, so one state
 * must see the instructions in program order, with ir_CheckEnd asked last. A check returns null
 * for success or the reason for refusal, and the first refusal ends the decode.
 */
#include "platform/gfx8/shader/ir.h"

#include <cstdio>
#include <cstring>

namespace gfx8::shader {

namespace {

// What the checks and the dump need to know of an op: its assembly name, how many source slots it
// fills and which shader kinds accept it.
struct OpInfo {
    const char* name;
    uint8_t sources;
    bool vertex, pixel;
};

// Indexed by op value, so the rows must stay in the order of the op enum. A new op needs its row
// at the same place, or names, source counts and checks shift for those after it.
constexpr OpInfo kOps[OP_COUNT] = {
    {"nop", 0, true, true},         {"mov", 1, true, true},          {"add", 2, true, true},
    {"sub", 2, true, true},         {"mul", 2, true, true},          {"mad", 3, true, true},
    {"dp3", 2, true, true},         {"dp4", 2, true, false},         {"dst", 2, true, false},
    {"lit", 1, true, false},        {"exp", 1, true, false},         {"expp", 1, true, false},
    {"log", 1, true, false},        {"logp", 1, true, false},        {"frc", 1, true, false},
    {"min", 2, true, false},        {"max", 2, true, false},         {"slt", 2, true, false},
    {"sge", 2, true, false},        {"rcp", 1, true, false},         {"rsq", 1, true, false},
    {"lrp", 3, false, true},        {"cnd", 3, false, true},         {"def", 0, true, true},
    {"tex", 0, false, true},        {"texcoord", 0, false, true},    {"texkill", 0, false, true},
    {"texm3x2pad", 1, false, true}, {"texm3x2tex", 1, false, true},  {"texm3x3pad", 1, false, true},
    {"texm3x3tex", 1, false, true}, {"texm3x3spec", 2, false, true}, {"texm3x3vspec", 1, false, true},
    {"texreg2ar", 1, false, true},  {"texreg2gb", 1, false, true},   {"texbem", 1, false, true},
    {"texbeml", 1, false, true},
};

uint32_t floatBits(float f) {
    // Copying the bytes keeps the exact bit pattern, which the encode-and-compare test in
    // ir_Decode needs for def values.
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float bitsFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

uint32_t encodeSource(const Operand& s) {
    if (s.file == REG_NONE) return 0;
    // From the low end: file in 4 bits, index in 8, relative and negate in 1 each, mod in 2,
    // swizzle in 8. c5 with swizzle 0xE4 is 0x00E40053, constants being file 3 as in the limit
    // tables; a minus sign adds 0x2000.
    return uint32_t{s.file} | uint32_t{s.index} << 4 | uint32_t{s.relative} << 12 | uint32_t{s.negate} << 13 |
           uint32_t{s.mod} << 14 | uint32_t{s.swizzle} << 16;
}

Operand decodeSource(uint32_t w) {
    Operand s;
    s.file = w & 0xF;
    s.index = w >> 4 & 0xFF;
    s.relative = w >> 12 & 1;
    s.negate = w >> 13 & 1;
    s.mod = w >> 14 & 3;
    s.swizzle = w >> 16 & 0xFF;
    // An absent operand goes back to its defaults and so encodes as 0. Any other bit set in such a
    // word then shows up in the comparison in ir_Decode.
    if (s.file == REG_NONE) s = Operand{};
    return s;
}

// Limits of each register file: [vertex][file] registers, 0 for none.
constexpr uint8_t kSourceLimit[2][REG_COUNT] = {
    {0, 12, 16, 96, 0, 0, 0, 0, 0, 0, 0},
    {0, 2, 2, 8, 0, 4, 0, 0, 0, 0, 0},
};
// Constants have limit 0 here, so arithmetic cannot write them; def names one as its destination
// and is checked apart from this table.
constexpr uint8_t kDestLimit[2][REG_COUNT] = {
    {0, 12, 0, 0, 1, 0, 1, 1, 1, 2, 8},
    {0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0},
};

bool isArithmetic(uint8_t op) { return op != OP_DEF && op != OP_NOP && !ir_IsTextureOp(op); }

const char* checkVertexSource(const Operand& s) {
    // The file must be tested before it indexes the table: four bits can hold values beyond the
    // last register file.
    if (s.file >= REG_COUNT || kSourceLimit[0][s.file] == 0) return "not a source register of vs.1.1";
    // For a relative operand this bounds only the fixed offset. The sum with a0.x is known only at
    // run time.
    if (s.index >= kSourceLimit[0][s.file]) return "register out of range";
    if (s.mod != MOD_NONE) return "source modifiers other than - are pixel-shader only";
    if (s.relative && s.file != REG_CONST) return "only constants are addressed through a0.x";
    return nullptr;
}

const char* checkPixelSource(const Operand& s, const CheckState& st) {
    if (s.file >= REG_COUNT || kSourceLimit[1][s.file] == 0) return "not a source register of ps.1.1";
    if (s.index >= kSourceLimit[1][s.file]) return "register out of range";
    if (s.relative) return "ps.1.1 has no relative addressing";
    // 0xFF selects component 3 four times, which is the .a selector.
    if (s.swizzle != kSwizzleIdentity && s.swizzle != 0xFF) return "ps.1.1 sources take .a or no selector";
    if (s.mod == MOD_COMP && s.negate) return "1- cannot be negated";
    if (s.file == REG_TEXTURE && !(st.texWritten & 1u << s.index))
        return "a t register read before a texture op gave it a colour";
    return nullptr;
}

const char* checkTextureOp(const Instr& in, CheckState* st) {
    const Operand& d = in.dst;
    if (d.file != REG_TEXTURE || d.index >= 4 || d.relative || d.mask != 0xF)
        return "a texture op writes a whole t register";
    // Texture ops form one block at the start of a pixel program; the first arithmetic op closes
    // it for good.
    if (st->arithmeticSeen) return "texture ops come before arithmetic";
    // texUsed marks a register once any texture op has named it, while texWritten marks only those
    // that hold a colour. Pads and texkill set the first and not the second.
    if (st->texUsed & 1u << d.index) return "a t register is addressed by one texture op only";
    if (in.shift != SHIFT_NONE || in.saturate || in.coissue) return "texture ops take no modifiers";
    const uint32_t n = ir_SourceCount(in.op);
    for (uint32_t i = 0; i < n; ++i) {
        const Operand& s = in.src[i];
        // The second operand of texm3x3spec is the one texture source that is not a t register, so
        // it gets its own test and skips those below.
        if (in.op == OP_TEXM3X3SPEC && i == 1) {
            if (s.file != REG_CONST || s.index >= 8 || s.relative || s.mod || s.negate ||
                s.swizzle != kSwizzleIdentity)
                return "texm3x3spec takes the eye vector from a constant";
            continue;
        }
        // The source must have a lower number than the destination, so a texture op never reads
        // its own register.
        if (s.file != REG_TEXTURE || s.index >= d.index || s.relative || s.negate ||
            s.swizzle != kSwizzleIdentity || (s.mod != MOD_NONE && s.mod != MOD_BX2))
            return "a texture op reads an earlier t register, with _bx2 at most";
        if (!(st->texWritten & 1u << s.index))
            return "a t register read before a texture op gave it a colour";
    }
    // The rows of texm3x2 and texm3x3 follow each other with one source.
    const bool row2 = in.op == OP_TEXM3X2PAD || in.op == OP_TEXM3X2TEX;
    const bool row3 = in.op == OP_TEXM3X3PAD || in.op == OP_TEXM3X3TEX || in.op == OP_TEXM3X3SPEC ||
                      in.op == OP_TEXM3X3VSPEC;
    // pending counts the rows still to come. For pads on t1 and t2 and texm3x3tex on t3 it goes 2,
    // 1, 0, while pendingNext goes 2, 3, 4.
    if (st->pending) {
        const bool sameFamily =
            (st->pendingOp == OP_TEXM3X2PAD && row2) || (st->pendingOp == OP_TEXM3X3PAD && row3);
        const Operand& p = st->pendingSource;
        if (!sameFamily || d.index != st->pendingNext || in.src[0].index != p.index || in.src[0].mod != p.mod)
            return "a matrix texture op's rows follow each other on the next t register with one source";
        const bool last = st->pending == 1;
        const bool isPad = in.op == OP_TEXM3X2PAD || in.op == OP_TEXM3X3PAD;
        // One comparison refuses both mistakes: a pad as the final row, and a non-pad row while
        // more than one is still due.
        if (last == isPad) return "a matrix texture op ends with its one non-pad row";
        --st->pending;
        ++st->pendingNext;
    } else if (row2 || row3) {
        if (in.op != OP_TEXM3X2PAD && in.op != OP_TEXM3X3PAD)
            return "a matrix texture op starts with its pad row";
        st->pending = row2 ? 1 : 2;
        st->pendingOp = in.op;
        // After a pad on t3 this is 4, which no t register can match, so the program is refused at
        // the next instruction or by ir_CheckEnd.
        st->pendingNext = static_cast<uint8_t>(d.index + 1);
        st->pendingSource = in.src[0];
    }
    st->texUsed |= static_cast<uint8_t>(1u << d.index);
    if (in.op != OP_TEXM3X2PAD && in.op != OP_TEXM3X3PAD && in.op != OP_TEXKILL)
        st->texWritten |= static_cast<uint8_t>(1u << d.index);
    return nullptr;
}

}  // namespace

// An unknown op counts as having no sources, so loops over its operands do nothing.
uint32_t ir_SourceCount(uint8_t op) { return op < OP_COUNT ? kOps[op].sources : 0; }

const char* ir_OpName(uint8_t op) { return op < OP_COUNT ? kOps[op].name : "?"; }

// Relies on the enum order: the texture ops run from OP_TEX to the end, so an arithmetic op must
// be added before OP_TEX.
bool ir_IsTextureOp(uint8_t op) { return op >= OP_TEX && op < OP_COUNT; }

uint32_t ir_EncodeInstr(const Instr& in, uint32_t* out) {
    // The op takes bits 0 to 7, shift 8 to 10, saturate 11 and coissue 12. mul_x2_sat is 4 + 0x100
    // + 0x800 = 0x904.
    out[0] =
        uint32_t{in.op} | uint32_t{in.shift} << 8 | uint32_t{in.saturate} << 11 | uint32_t{in.coissue} << 12;
    const Operand& d = in.dst;
    out[1] = d.file == REG_NONE ? 0 : uint32_t{d.file} | uint32_t{d.index} << 8 | uint32_t{d.mask} << 16;
    // Both forms fill words 2 to 5, a def with four floats and the rest with three sources and a
    // zero word, so instructions have one size and can be found by multiplication.
    if (in.op == OP_DEF) {
        for (int i = 0; i < 4; ++i) out[2 + i] = floatBits(in.value[i]);
    } else {
        for (int i = 0; i < 3; ++i) out[2 + i] = encodeSource(in.src[i]);
        out[5] = 0;
    }
    return kInstrWords;
}

void ir_DecodeInstr(const uint32_t* w, Instr* out) {
    // Bits that belong to no field are dropped without a word here; ir_Decode finds them by
    // encoding the result again.
    Instr in;
    in.op = w[0] & 0xFF;
    in.shift = w[0] >> 8 & 7;
    in.saturate = w[0] >> 11 & 1;
    in.coissue = w[0] >> 12 & 1;
    in.dst.file = w[1] & 0xF;
    in.dst.index = w[1] >> 8 & 0xFF;
    in.dst.mask = w[1] >> 16 & 0xF;
    if (in.op == OP_DEF) {
        for (int i = 0; i < 4; ++i) in.value[i] = bitsFloat(w[2 + i]);
    } else {
        for (int i = 0; i < 3; ++i) in.src[i] = decodeSource(w[2 + i]);
    }
    *out = in;
}

namespace {

const char* checkInstr(const Instr& in, CheckState* st) {
    // Must come first, since op indexes kOps just below.
    if (in.op >= OP_COUNT) return "unknown op";
    const bool pixel = st->pixel;
    if (!(pixel ? kOps[in.op].pixel : kOps[in.op].vertex))
        return pixel ? "not a ps.1.1 op" : "not a vs.1.1 op";
    if (++st->count > kMaxInstructions) return "too many instructions";
    // Even a nop may not stand between matrix rows. Interp::Pixel counts on this when it looks at
    // the previous instruction to tell the rows apart.
    if (st->pending && !ir_IsTextureOp(in.op))
        return "a matrix texture op's rows follow each other on the next t register with one source";
    const Operand& d = in.dst;
    if (in.op == OP_DEF) {
        // Any instruction but def, nop included, sets instructionSeen, so the defs stay together
        // at the top.
        if (st->instructionSeen) return "def comes before the instructions";
        if (d.file != REG_CONST || d.index >= kSourceLimit[pixel][REG_CONST] || d.mask != 0xF)
            return "def defines a constant register";
        if (in.shift != SHIFT_NONE || in.saturate || in.coissue) return "def takes no modifiers";
        // v == v is false only for NaN, and the two bounds refuse the infinities.
        for (float v : in.value)
            if (!(v == v) || v > 3.4e38f || v < -3.4e38f) return "def takes finite values";
        return nullptr;
    }
    st->instructionSeen = true;
    if (in.op == OP_NOP) {
        if (d.file != REG_NONE || in.shift != SHIFT_NONE || in.saturate || in.coissue)
            return "nop takes nothing";
        return nullptr;
    }
    if (pixel && ir_IsTextureOp(in.op)) return checkTextureOp(in, st);

    // Arithmetic.
    if (d.file >= REG_COUNT || kDestLimit[pixel][d.file] == 0)
        return pixel ? "not a destination register of ps.1.1" : "not a destination register of vs.1.1";
    // pixel serves as the row index: false picks the vertex limits, true the pixel ones.
    if (d.index >= kDestLimit[pixel][d.file]) return "register out of range";
    if (d.mask == 0) return "an empty write mask";
    if (pixel) {
        if (d.mask != 0x7 && d.mask != 0x8 && d.mask != 0xF) return "ps.1.1 writes .rgb, .a or all";
        // Arithmetic may change a t register only after a texture op has filled it, even when the
        // write covers the whole register.
        if (d.file == REG_TEXTURE && !(st->texWritten & 1u << d.index))
            return "a t register written before a texture op gave it a colour";
        st->arithmeticSeen = true;
    } else {
        if (in.shift != SHIFT_NONE || in.saturate) return "instruction modifiers are pixel-shader only";
        if (in.coissue) return "co-issue is pixel-shader only";
        if (d.file == REG_ADDR && (d.mask != 1 || in.op != OP_MOV)) return "a0.x is written by mov only";
        // Interp::Vertex stores the x result for these two without looking at the mask, so no
        // other mask may pass.
        if ((d.file == REG_OFOG || d.file == REG_OPTS) && d.mask != 1) return "oFog and oPts take .x only";
    }
    const uint32_t n = ir_SourceCount(in.op);
    // Walks the three slots whatever the op: those below n must be filled and those from n on must
    // be empty.
    for (uint32_t i = 0; i < 3; ++i) {
        const Operand& s = in.src[i];
        if (i >= n) {
            if (s.file != REG_NONE) return "too many operands";
            continue;
        }
        if (s.file == REG_NONE) return "a missing operand";
        if (const char* why = pixel ? checkPixelSource(s, *st) : checkVertexSource(s)) return why;
    }
    if (pixel && in.op == OP_CND &&
        (in.src[0].file != REG_TEMP || in.src[0].index != 0 || in.src[0].swizzle != 0xFF || in.src[0].mod ||
         in.src[0].negate))
        return "cnd tests r0.a";
    return nullptr;
}

}  // namespace

// A co-issued pair: two arithmetic ops, one writing alpha only and the
// other no alpha.
const char* ir_CheckInstr(const Instr& in, CheckState* st) {
    // Runs before checkInstr because it compares with the previous instruction, whose op and mask
    // are still in the state.
    if (in.coissue && in.op < OP_COUNT && isArithmetic(in.op)) {
        // Refusing a partner that is itself co-issued keeps an instruction in one pair at most, so
        // Interp::Pixel can take pairs as k and k + 1.
        const bool pairable = st->lastOp < OP_COUNT && !st->lastCoissue && isArithmetic(st->lastOp);
        // Masks 0x7 then 0x8 pair up, in either order. 0xF with 0x8 does not, since both would
        // write alpha.
        const bool halves =
            (st->lastMask == 0x8 && !(in.dst.mask & 0x8)) || (in.dst.mask == 0x8 && !(st->lastMask & 0x8));
        if (!pairable || !halves) return "a co-issue without an alpha half";
    }
    if (const char* why = checkInstr(in, st)) return why;
    st->lastOp = in.op;
    st->lastMask = in.dst.mask;
    st->lastCoissue = in.coissue;
    return nullptr;
}

const char* ir_CheckEnd(const CheckState& st) {
    return st.pending ? "a matrix texture op without its last row" : nullptr;
}

bool ir_Decode(const uint32_t* words, size_t count, Program* out, std::string* why) {
    *out = Program{};
    // Fills why and returns false, so a failing check can leave in one statement. out then still
    // holds the instructions accepted so far, so use it only after true.
    const auto fail = [&](const char* reason, size_t at) {
        char line[160];
        std::snprintf(line, sizeof line, "instruction %zu: %s", at, reason);
        *why = line;
        return false;
    };
    if (count < 2 || (words[0] != kVsVersion && words[0] != kPsVersion))
        return fail("not a vs.1.1 or ps.1.1 block", 0);
    const uint32_t bytes = words[1];
    // The size counts bytes and includes the two header words: two instructions of six words take
    // 8 + 48 = 56. Testing for less than 8 first keeps the subtraction from wrapping. Words after
    // the stated size are ignored.
    if (bytes < 8 || bytes % 4 || bytes / 4 > count || (bytes / 4 - 2) % kInstrWords)
        return fail("the block's size does not hold whole instructions", 0);
    const size_t n = (bytes / 4 - 2) / kInstrWords;
    out->pixel = words[0] == kPsVersion;
    CheckState st;
    st.pixel = out->pixel;
    out->code.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t* w = words + 2 + i * kInstrWords;
        Instr in;
        ir_DecodeInstr(w, &in);
        uint32_t again[kInstrWords];
        ir_EncodeInstr(in, again);
        // Encoding again reproduces only known fields, so a set bit outside them, such as bit 13
        // of the first word, makes the words differ.
        if (std::memcmp(again, w, sizeof again) != 0) return fail("reserved bits set", i);
        if (const char* reason = ir_CheckInstr(in, &st)) return fail(reason, i);
        // The op table knows these two, so the checker accepts them, but Interp::Pixel has no case
        // for them and they stop here.
        if (in.op == OP_TEXBEM || in.op == OP_TEXBEML) return fail("texbem and texbeml are not supported", i);
        if (in.op == OP_DEF) {
            // Records the value for lookup by register: c35 sets bit 3 of word 1. A second def of
            // one register replaces the first. The def also stays in code, where ir_Dump prints
            // it.
            out->defMask[in.dst.index / 32] |= 1u << (in.dst.index % 32);
            std::memcpy(out->defs[in.dst.index], in.value, sizeof in.value);
        }
        out->code.push_back(in);
    }
    // Catches a program that stops in the middle of a matrix. The reported position n is one past
    // the last instruction.
    if (const char* reason = ir_CheckEnd(st)) return fail(reason, n);
    return true;
}

namespace {

const char* fileName(uint8_t file) {
    switch (file) {
        case REG_TEMP:
            return "r";
        case REG_INPUT:
            return "v";
        case REG_CONST:
            return "c";
        case REG_ADDR:
            return "a";
        case REG_TEXTURE:
            return "t";
        case REG_OPOS:
            return "oPos";
        case REG_OFOG:
            return "oFog";
        case REG_OPTS:
            return "oPts";
        case REG_OD:
            return "oD";
        case REG_OT:
            return "oT";
        default:
            return "?";
    }
}

void appendRegister(const Operand& o, std::string* out) {
    char buf[32];
    // Only constants may be relative, so the c is written out rather than taken from fileName.
    if (o.relative)
        std::snprintf(buf, sizeof buf, "c[a0.x + %u]", o.index);
    else if (o.file == REG_OPOS || o.file == REG_OFOG || o.file == REG_OPTS)
        std::snprintf(buf, sizeof buf, "%s", fileName(o.file));
    else
        std::snprintf(buf, sizeof buf, "%s%u", fileName(o.file), o.index);
    out->append(buf);
}

void appendMask(uint8_t mask, bool pixel, std::string* out) {
    if (mask == 0xF) return;
    const char* names = pixel ? "rgba" : "xyzw";
    out->push_back('.');
    for (int i = 0; i < 4; ++i)
        if (mask & 1 << i) out->push_back(names[i]);
}

// Builds the text in assembly order: prefix, register, modifier suffix, selector. A selector is
// printed with four letters, so a negated t0_bx2 read through .a becomes -t0_bx2.aaaa.
void appendSource(const Operand& s, bool pixel, std::string* out) {
    if (s.mod == MOD_COMP) out->append("1-");
    if (s.negate) out->push_back('-');
    appendRegister(s, out);
    if (s.mod == MOD_BX2) out->append("_bx2");
    if (s.mod == MOD_BIAS) out->append("_bias");
    if (s.swizzle == kSwizzleIdentity) return;
    const char* names = pixel ? "rgba" : "xyzw";
    out->push_back('.');
    for (int i = 0; i < 4; ++i) out->push_back(names[s.swizzle >> (2 * i) & 3]);
}

}  // namespace

void ir_Dump(const Program& p, std::string* out) {
    out->clear();
    out->append(p.pixel ? "ps.1.1\n" : "vs.1.1\n");
    static const char* kShift[] = {"", "_x2", "_x4", "_d2"};
    for (const Instr& in : p.code) {
        if (in.coissue) out->push_back('+');
        out->append(ir_OpName(in.op));
        out->append(kShift[in.shift & 3]);
        if (in.saturate) out->append("_sat");
        if (in.op == OP_DEF) {
            char buf[96];
            // %g keeps six significant digits, so the text is for reading and may not give back
            // the exact bits of a constant.
            std::snprintf(buf, sizeof buf, " c%u, %g, %g, %g, %g\n", in.dst.index, in.value[0], in.value[1],
                          in.value[2], in.value[3]);
            out->append(buf);
            continue;
        }
        if (in.dst.file != REG_NONE) {
            out->push_back(' ');
            appendRegister(in.dst, out);
            appendMask(in.dst.mask, p.pixel, out);
        }
        const uint32_t n = ir_SourceCount(in.op);
        for (uint32_t i = 0; i < n; ++i) {
            // The first source gets a comma too, because the checks require a destination of any
            // op that has sources.
            out->append(", ");
            appendSource(in.src[i], p.pixel, out);
        }
        out->push_back('\n');
    }
}

}  // namespace gfx8::shader
