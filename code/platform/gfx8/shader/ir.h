// The shader IR: what the assembler writes and what CreateVertexShader and
// CreatePixelShader take. A code block is
//   word 0   the version token: 0xFFFE0101 (vs.1.1) or 0xFFFF0101 (ps.1.1)
//   word 1   the block's size in bytes (8 + 24 x instructions)
//   then     one record of six words per instruction:
//     w0  op (bits 0-7), result shift (8-10: SHIFT_*), saturate (11),
//         co-issued with the instruction before (12)
//     w1  destination: register file (0-3), index (8-15), write mask (16-19)
//     w2..w4  sources: register file (0-3), index (4-11), relative to a0.x
//         (12), negated (13), modifier (14-15: MOD_*), swizzle (16-23, two
//         bits a component, x first); unused sources are 0
//     w5  0
//   def records put their four floats' bits in w2..w5.
// Matrix instructions are written as their dp3/dp4 rows on consecutive
// constants, so the IR has no matrix ops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx8::shader {

inline constexpr uint32_t kVsVersion = 0xFFFE0101u;
inline constexpr uint32_t kPsVersion = 0xFFFF0101u;
inline constexpr uint32_t kInstrWords = 6;
// Far more than any vs.1.1 or ps.1.1 program; keeps the translated text
// and the interpreter's work bounded.
inline constexpr uint32_t kMaxInstructions = 4096;

enum Op : uint8_t {
    OP_NOP,
    OP_MOV,
    OP_ADD,
    OP_SUB,
    OP_MUL,
    OP_MAD,
    OP_DP3,
    OP_DP4,
    OP_DST,
    OP_LIT,
    OP_EXP,
    OP_EXPP,
    OP_LOG,
    OP_LOGP,
    OP_FRC,
    OP_MIN,
    OP_MAX,
    OP_SLT,
    OP_SGE,
    OP_RCP,
    OP_RSQ,
    OP_LRP,
    OP_CND,
    OP_DEF,
    OP_TEX,
    OP_TEXCOORD,
    OP_TEXKILL,
    OP_TEXM3X2PAD,
    OP_TEXM3X2TEX,
    OP_TEXM3X3PAD,
    OP_TEXM3X3TEX,
    OP_TEXM3X3SPEC,
    OP_TEXM3X3VSPEC,
    OP_TEXREG2AR,
    OP_TEXREG2GB,
    OP_TEXBEM,
    OP_TEXBEML,
    OP_COUNT
};

// Register files. Vertex shaders: v r c a o*; pixel shaders: v r c t.
enum RegFile : uint8_t {
    REG_NONE,
    REG_TEMP,     // r
    REG_INPUT,    // v
    REG_CONST,    // c
    REG_ADDR,     // a0
    REG_TEXTURE,  // t (pixel shaders)
    REG_OPOS,
    REG_OFOG,
    REG_OPTS,
    REG_OD,  // oD0, oD1
    REG_OT,  // oT0 .. oT7
    REG_COUNT
};

enum : uint8_t { SHIFT_NONE, SHIFT_X2, SHIFT_X4, SHIFT_D2 };
enum : uint8_t { MOD_NONE, MOD_BX2, MOD_BIAS, MOD_COMP };

inline constexpr uint8_t kSwizzleIdentity = 0xE4;  // x y z w

struct Operand {
    uint8_t file = REG_NONE;
    uint8_t index = 0;
    uint8_t mask = 0xF;  // destinations
    uint8_t swizzle = kSwizzleIdentity;
    uint8_t mod = MOD_NONE;
    bool negate = false;
    bool relative = false;  // c[a0.x + index]
};

struct Instr {
    uint8_t op = OP_NOP;
    uint8_t shift = SHIFT_NONE;
    bool saturate = false;
    bool coissue = false;
    Operand dst;
    Operand src[3];
    float value[4] = {};  // def
};

struct Program {
    bool pixel = false;
    std::vector<Instr> code;  // def records included
    // Constants the program defines (pixel shaders: they win over the set
    // ones); bit r of defMask.
    uint32_t defMask[3] = {};
    float defs[96][4] = {};
};

// Source operands each op reads (def: none).
uint32_t ir_SourceCount(uint8_t op);
const char* ir_OpName(uint8_t op);
bool ir_IsTextureOp(uint8_t op);

uint32_t ir_EncodeInstr(const Instr& in, uint32_t* out);  // writes kInstrWords, returns them
void ir_DecodeInstr(const uint32_t* words, Instr* out);

// Checks an instruction against the rules of its program kind, with the
// program so far; null when it is sound, else why not. texbem counts as
// sound here (the assembler takes it); ir_Decode refuses it.
struct CheckState {
    bool pixel = false;
    bool arithmeticSeen = false;   // pixel shaders: texture ops come first
    bool instructionSeen = false;  // def comes before the instructions
    uint8_t texWritten = 0;        // t registers a texture op gave a colour
    uint8_t texUsed = 0;           // t registers a texture op has addressed
    uint8_t pending = 0;           // texm3x2/texm3x3 rows still to come
    uint8_t pendingOp = 0;         // the op family of those rows
    uint8_t pendingNext = 0;       // the t register the next row must write
    Operand pendingSource;         // the source those rows share
    uint32_t count = 0;
    uint8_t lastOp = OP_COUNT;  // the instruction before, for co-issue
    uint8_t lastMask = 0;
    bool lastCoissue = false;
};
const char* ir_CheckInstr(const Instr& in, CheckState* state);
// After the last instruction: null, or why the program is incomplete.
const char* ir_CheckEnd(const CheckState& state);

// Decodes and checks a whole block (its version and size words included,
// `words` of them available). False with the reason in *why.
bool ir_Decode(const uint32_t* words, size_t count, Program* out, std::string* why);

// One line per instruction in the assembler's own syntax, matrix rows
// as written; what the golden dumps hold.
void ir_Dump(const Program& p, std::string* out);

}  // namespace gfx8::shader
