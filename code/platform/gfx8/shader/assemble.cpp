// The vs.1.1 / ps.1.1 assembler: text in, the IR block of ir.h out. Lines
// end in LF or CR LF and stop at a NUL; ";" starts a comment; case and
// spacing are free (`c[ a0.x + 32 ]`, `C[4]`). A source is
// [1-][-]register[_bx2|_bias][.swizzle], a swizzle shorter than four
// repeating its last component; a destination is register[.mask]. Matrix
// ops become their rows. The first bad line ends the assembly with its
// number and text in the log.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/shader/ir.h"
#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

// Returns null when either allocation fails, without throwing. The bytes start as zero, which the
// error text in gfx8x_AssembleShader relies on for its terminator.
XBuffer* XBuffer::Create(uint32_t size) {
    XBuffer* b = new (std::nothrow) XBuffer;
    if (!b) return nullptr;
    // Size 0 still allocates one byte, while size_ keeps the size asked for.
    b->data_ = new (std::nothrow) uint8_t[size ? size : 1]();
    if (!b->data_) {
        delete b;
        return nullptr;
    }
    b->size_ = size;
    return b;
}

XBuffer::~XBuffer() { delete[] data_; }

uint32_t XBuffer::Release() {
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

namespace {

using namespace gfx8::shader;

// Returns a view into the same text, so it is valid only as long as that text. The casts matter
// because std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// substr stops at the end of s, so a text shorter than p compares unequal and nothing is read past
// it.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Digits at the front of s, taken off it; false without any or above 255.
bool takeNumber(std::string_view* s, uint32_t* out) {
    // On failure neither *s nor *out changes. From "12.x" it takes 12 and leaves ".x".
    size_t n = 0;
    uint32_t v = 0;
    while (n < s->size() && std::isdigit(static_cast<unsigned char>((*s)[n]))) {
        v = v * 10 + static_cast<uint32_t>((*s)[n] - '0');
        // Testing after each digit keeps v from overflowing on long digit strings and lets callers
        // store the result in a uint8_t.
        if (v > 255) return false;
        ++n;
    }
    if (n == 0) return false;
    s->remove_prefix(n);
    *out = v;
    return true;
}

// Colour and position letters are the same four components. Only lower case is known, which is
// enough because each line is lowered before it is parsed.
int component(char ch) {
    switch (ch) {
        case 'x':
        case 'r':
            return 0;
        case 'y':
        case 'g':
            return 1;
        case 'z':
        case 'b':
            return 2;
        case 'w':
        case 'a':
            return 3;
        default:
            return -1;
    }
}

// The register name at the front of s: file, index, c[a0.x + n].
const char* takeRegister(std::string_view* s, Operand* o) {
    // Returns null on success or the reason for failure. On success *s is left at what follows the
    // register, such as ".xyz" or "_bx2", for parseDest or parseSource to read.
    std::string_view t = *s;
    uint32_t n = 0;
    if (startsWith(t, "c[")) {
        t.remove_prefix(2);
        t = trim(t);
        const size_t close = t.find(']');
        if (close == std::string_view::npos) return "a constant index without ]";
        std::string_view inside = trim(t.substr(0, close));
        *s = t.substr(close + 1);
        o->file = REG_CONST;
        // "a0.x + 32" sets relative and index 32; "a0.x" alone means offset 0. Without a0.x the
        // brackets hold a plain index, so c[4] equals c4.
        if (startsWith(inside, "a0.x")) {
            o->relative = true;
            inside = trim(inside.substr(4));
            if (inside.empty()) {
                o->index = 0;
                return nullptr;
            }
            if (inside.front() != '+') return "a relative constant takes a0.x + offset";
            inside = trim(inside.substr(1));
        }
        // Anything after the number inside the brackets is an error, so "4 5" is not read as 4.
        if (!takeNumber(&inside, &n) || !trim(inside).empty()) return "a bad constant index";
        if (n >= 96) return "register out of range";
        o->index = static_cast<uint8_t>(n);
        return nullptr;
    }
    static const struct {
        const char* name;
        uint8_t file;
        bool numbered;
    } kNames[] = {{"opos", REG_OPOS, false}, {"ofog", REG_OFOG, false}, {"opts", REG_OPTS, false},
                  {"od", REG_OD, true},      {"ot", REG_OT, true},      {"a0", REG_ADDR, false},
                  {"r", REG_TEMP, true},     {"v", REG_INPUT, true},    {"c", REG_CONST, true},
                  {"t", REG_TEXTURE, true}};
    // No name in the table begins with another, so the first match is the only one. A new name
    // that breaks this must have the longer one listed first.
    for (const auto& k : kNames) {
        if (!startsWith(t, k.name)) continue;
        t.remove_prefix(std::strlen(k.name));
        if (k.numbered) {
            // Fails for a missing number as well as one above 255. Registers without a number keep
            // index 0.
            if (!takeNumber(&t, &n)) return "register out of range";
        }
        o->file = k.file;
        o->index = static_cast<uint8_t>(n);
        *s = t;
        return nullptr;
    }
    return "an unknown register";
}

// Without a mask, all four components are written. An empty operand does not get this far, as line
// has already refused it.
const char* parseDest(std::string_view s, Operand* o) {
    if (const char* why = takeRegister(&s, o)) return why;
    if (o->relative) return "a destination cannot be addressed through a0.x";
    o->mask = 0xF;
    // The fog and point-size outputs default to x alone.
    if (o->file == REG_OFOG || o->file == REG_OPTS) o->mask = 1;
    if (s.empty()) return nullptr;
    if (s.front() != '.') return "a bad destination";
    s.remove_prefix(1);
    if (s.empty() || s.size() > 4) return "a bad write mask";
    uint8_t mask = 0;
    int last = -1;
    for (char ch : s) {
        const int c = component(ch);
        // One test refuses three things: unknown letters (-1), repeats and wrong order. ".xz"
        // passes and gives mask 5, while ".zx" fails because 0 is not above 2.
        if (c <= last) return "a bad write mask";
        mask |= static_cast<uint8_t>(1 << c);
        last = c;
    }
    o->mask = mask;
    return nullptr;
}

// Prefixes are read first, then the register, then at most one modifier and one swizzle, in either
// order.
const char* parseSource(std::string_view s, Operand* o) {
    // No register name starts with a digit, so a leading 1 can only be the complement "1-".
    if (startsWith(s, "1")) {
        s = trim(s.substr(1));
        if (!startsWith(s, "-")) return "a bad operand";
        s = trim(s.substr(1));
        o->mod = MOD_COMP;
    }
    if (startsWith(s, "-")) {
        o->negate = true;
        s = trim(s.substr(1));
    }
    if (const char* why = takeRegister(&s, o)) return why;
    bool swizzled = false, modified = false;
    while (!s.empty()) {
        // A complement already occupies mod, so "1-r0_bx2" ends as a bad operand: one source holds
        // one modifier.
        if (s.front() == '_' && !modified && o->mod == MOD_NONE) {
            if (startsWith(s, "_bx2"))
                o->mod = MOD_BX2, s.remove_prefix(4);
            else if (startsWith(s, "_bias"))
                o->mod = MOD_BIAS, s.remove_prefix(5);
            else
                return "an unknown source modifier";
            modified = true;
            continue;
        }
        if (s.front() == '.' && !swizzled) {
            s.remove_prefix(1);
            int comps[4] = {};
            size_t n = 0;
            // At most four letters are taken; a fifth stays in s, and the next turn of the loop
            // refuses it.
            while (n < s.size() && n < 4 && component(s[n]) >= 0) {
                comps[n] = component(s[n]);
                ++n;
            }
            if (n == 0) return "a bad swizzle";
            // Two bits for each component, x lowest: ".xy" becomes x, y, y, y, which packs to
            // 0x54.
            for (size_t i = n; i < 4; ++i) comps[i] = comps[n - 1];
            const uint8_t swz =
                static_cast<uint8_t>(comps[0] | comps[1] << 2 | comps[2] << 4 | comps[3] << 6);
            o->swizzle = swz;
            s.remove_prefix(n);
            swizzled = true;
            continue;
        }
        return "a bad operand";
    }
    return nullptr;
}

// Names are stored without instruction modifiers, which line cuts off before it searches.
struct OpName {
    const char* name;
    uint8_t op;
    uint8_t rows;  // matrix ops: rows, with op the row's dot product
};

constexpr OpName kOpNames[] = {
    {"nop", OP_NOP, 0},
    {"mov", OP_MOV, 0},
    {"add", OP_ADD, 0},
    {"sub", OP_SUB, 0},
    {"mul", OP_MUL, 0},
    {"mad", OP_MAD, 0},
    {"dp3", OP_DP3, 0},
    {"dp4", OP_DP4, 0},
    {"dst", OP_DST, 0},
    {"lit", OP_LIT, 0},
    {"exp", OP_EXP, 0},
    {"expp", OP_EXPP, 0},
    {"log", OP_LOG, 0},
    {"logp", OP_LOGP, 0},
    {"frc", OP_FRC, 0},
    {"min", OP_MIN, 0},
    {"max", OP_MAX, 0},
    {"slt", OP_SLT, 0},
    {"sge", OP_SGE, 0},
    {"rcp", OP_RCP, 0},
    {"rsq", OP_RSQ, 0},
    {"lrp", OP_LRP, 0},
    {"cnd", OP_CND, 0},
    {"def", OP_DEF, 0},
    {"tex", OP_TEX, 0},
    {"texcoord", OP_TEXCOORD, 0},
    {"texkill", OP_TEXKILL, 0},
    {"texm3x2pad", OP_TEXM3X2PAD, 0},
    {"texm3x2tex", OP_TEXM3X2TEX, 0},
    {"texm3x3pad", OP_TEXM3X3PAD, 0},
    {"texm3x3tex", OP_TEXM3X3TEX, 0},
    {"texm3x3spec", OP_TEXM3X3SPEC, 0},
    {"texm3x3vspec", OP_TEXM3X3VSPEC, 0},
    {"texreg2ar", OP_TEXREG2AR, 0},
    {"texreg2gb", OP_TEXREG2GB, 0},
    {"texbem", OP_TEXBEM, 0},
    {"texbeml", OP_TEXBEML, 0},
    {"m3x2", OP_DP3, 2},
    {"m3x3", OP_DP3, 3},
    {"m3x4", OP_DP3, 4},
    {"m4x3", OP_DP4, 3},
    {"m4x4", OP_DP4, 4},
};

// Operands split at commas, trimmed.
std::vector<std::string_view> splitOperands(std::string_view s) {
    // Empty pieces are kept, so "r0,,c1" and a trailing comma yield an empty operand that line can
    // report. Blank text yields no operands at all, as nop needs.
    std::vector<std::string_view> out;
    s = trim(s);
    if (s.empty()) return out;
    for (;;) {
        const size_t comma = s.find(',');
        out.push_back(trim(s.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        s = s.substr(comma + 1);
    }
    return out;
}

// Relative operands never count as the same, because their register depends on a0.x at run time.
bool sameRegister(const Operand& a, const Operand& b) {
    return a.file == b.file && a.index == b.index && !a.relative && !b.relative;
}

// Takes a shader one line at a time and collects checked instructions in code. The check state
// runs through all of them, so lines must come in source order, with end called last. Lines must
// be trimmed, lower-cased and not empty.
class Assembler {
public:
    bool pixel = false;
    bool versioned = false;
    std::vector<Instr> code;
    CheckState check;

    // Null, or why the line is bad.
    const char* line(std::string_view text) {
        // The version line must match exactly; it also tells the checker which kind of shader
        // follows.
        if (!versioned) {
            if (text == "vs.1.1" || text == "ps.1.1") {
                pixel = text[0] == 'p';
                versioned = true;
                check.pixel = pixel;
                return nullptr;
            }
            return "the first line is vs.1.1 or ps.1.1";
        }
        Instr in;
        // A leading plus marks an instruction issued together with another; spaces may follow it.
        if (startsWith(text, "+")) {
            in.coissue = true;
            text = trim(text.substr(1));
        }
        size_t nameEnd = 0;
        while (nameEnd < text.size() && !std::isspace(static_cast<unsigned char>(text[nameEnd]))) ++nameEnd;
        std::string_view name = text.substr(0, nameEnd);
        const std::vector<std::string_view> args = splitOperands(text.substr(nameEnd));
        // "mul_x2_sat" splits into the base "mul" and the modifiers "_x2_sat". Without an
        // underscore, find gives npos and the base is the whole name.
        const size_t under = name.find('_');
        std::string_view base = name.substr(0, under);
        const OpName* op = nullptr;
        for (const OpName& k : kOpNames)
            if (base == k.name) op = &k;
        if (!op) return "an unknown op";
        std::string_view mods = under == std::string_view::npos ? std::string_view{} : name.substr(under);
        // Each turn removes one modifier, so the loop ends. One shift and one _sat may appear in
        // either order; a second shift, as in "_x2_x4", is refused.
        while (!mods.empty()) {
            if (startsWith(mods, "_x2") && in.shift == SHIFT_NONE)
                in.shift = SHIFT_X2, mods.remove_prefix(3);
            else if (startsWith(mods, "_x4") && in.shift == SHIFT_NONE)
                in.shift = SHIFT_X4, mods.remove_prefix(3);
            else if (startsWith(mods, "_d2") && in.shift == SHIFT_NONE)
                in.shift = SHIFT_D2, mods.remove_prefix(3);
            else if (startsWith(mods, "_sat") && !in.saturate)
                in.saturate = true, mods.remove_prefix(4);
            else
                return "an unknown instruction modifier";
        }
        in.op = op->op;
        // def leaves before the operand count and parsing, since its last four arguments are
        // numbers, not registers.
        if (in.op == OP_DEF) return def(in, args);
        // A matrix op has two sources, the vector and its first row register, whatever its row
        // count; op->op is already the dot product used for the rows.
        const uint32_t sources = op->rows ? 2 : ir_SourceCount(in.op);
        const uint32_t operands = (in.op == OP_NOP ? 0 : 1) + sources;
        for (std::string_view a : args)
            if (a.empty()) return "a missing operand";
        // The counts are settled before parsing, so the indexing of args below stays in range.
        if (args.size() < operands) return "a missing operand";
        if (args.size() > operands) return "too many operands";
        if (in.op != OP_NOP)
            if (const char* why = parseDest(args[0], &in.dst)) return why;
        for (uint32_t i = 0; i < sources; ++i)
            if (const char* why = parseSource(args[1 + i], &in.src[i])) return why;
        if (op->rows) return matrix(in, op->rows);
        return add(in);
    }

    // Errors that show only once the whole shader is known come from here. Text with no version
    // line fails too.
    const char* end() { return versioned ? ir_CheckEnd(check) : "the first line is vs.1.1 or ps.1.1"; }

private:
    // Every instruction, matrix rows and def included, enters code through here, so none is stored
    // without passing the check.
    const char* add(const Instr& in) {
        if (const char* why = ir_CheckInstr(in, &check)) return why;
        code.push_back(in);
        return nullptr;
    }

    const char* def(Instr in, const std::vector<std::string_view>& args) {
        if (args.size() != 5) return "def takes a constant and four values";
        if (const char* why = parseDest(args[0], &in.dst)) return why;
        for (int i = 0; i < 4; ++i) {
            std::string v(args[1 + i]);
            // A trailing f is allowed, as in "1.0f". A lone "f" becomes empty and is refused
            // below.
            if (!v.empty() && v.back() == 'f') v.pop_back();
            char* end = nullptr;
            in.value[i] = std::strtof(v.c_str(), &end);
            // strtof stops at the first character it cannot use, so anything left before the
            // terminator makes the number bad. The empty test comes first and keeps v[0]
            // meaningful.
            if (v.empty() || *end != 0 || std::isspace(static_cast<unsigned char>(v[0])))
                return "def takes four numbers";
        }
        return add(in);
    }

    // Writes one dot product for each row: m4x3 r0, v0, c4 becomes dp4 into r0.x with c4, r0.y
    // with c5 and r0.z with c6.
    const char* matrix(Instr in, uint32_t rows) {
        if (pixel) return "not a ps.1.1 op";
        // Three rows give 7, which is xyz. A destination without a mask arrives as 0xF and is
        // accepted for any row count.
        const uint8_t rowMask = static_cast<uint8_t>((1u << rows) - 1);
        if (in.dst.mask != 0xF && in.dst.mask != rowMask)
            return "a matrix op writes as many components as it has rows";
        const Operand m = in.src[1];
        if (m.file != REG_CONST && m.file != REG_TEMP)
            return "a matrix op reads its rows from c or r registers";
        if (m.negate || m.swizzle != kSwizzleIdentity) return "a matrix's rows are read as they are";
        const uint32_t limit = m.file == REG_CONST ? 96 : 12;
        // The last row must exist too: m4x4 may start at c92, since 92 + 4 is 96, but not at c93.
        if (m.index + rows > limit) return "register out of range";
        // The rows run one after another, so writing x of the vector would change what the second
        // row reads. The next test guards the matrix rows for the same reason.
        if (sameRegister(in.dst, in.src[0])) return "a matrix op's destination cannot be its vector";
        if (in.dst.file == m.file && in.dst.index >= m.index && in.dst.index < m.index + rows)
            return "a matrix op's destination cannot be one of its rows";
        for (uint32_t r = 0; r < rows; ++r) {
            Instr row = in;
            row.dst.mask = static_cast<uint8_t>(1u << r);
            row.src[1].index = static_cast<uint8_t>(m.index + r);
            if (const char* why = add(row)) return why;
        }
        return nullptr;
    }
};

}  // namespace

// On success *code receives a buffer that the caller must release. Bad source returns ERR_FAIL
// and, if errors was given, a buffer with the message. *constants is only ever set to null.
int32_t gfx8x_AssembleShader(const char* text, uint32_t length, uint32_t flags, XBuffer** constants,
                             XBuffer** code, XBuffer** errors) {
    if (constants) *constants = nullptr;
    if (errors) *errors = nullptr;
    // Null text is accepted with length 0 and handled as an empty source, which then fails for
    // lack of a version line.
    if (!code || (!text && length) || flags != 0) return ERR_INVALIDCALL;
    *code = nullptr;
    Assembler as;
    std::string lower, failure;
    uint32_t number = 0;
    size_t at = 0;
    const size_t size = text ? strnlen(text, length) : 0;
    const char* why = nullptr;
    std::string_view original;
    while (at < size || number == 0) {
        ++number;
        size_t stop = at;
        while (stop < size && text[stop] != '\n') ++stop;
        original = std::string_view(text ? text + at : "", stop - at);
        if (!original.empty() && original.back() == '\r') original.remove_suffix(1);
        // Steps over the LF. After a final LF, at equals size and the loop ends without counting
        // another line.
        at = stop + 1;
        std::string_view body = original.substr(0, original.find(';'));
        lower.assign(body);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // line is a view into lower, which must not change until as.line has returned.
        const std::string_view line = trim(lower);
        if (!line.empty() && (why = as.line(line))) break;
        if (stop >= size) break;
    }
    // An error from end belongs to the whole shader, so no source text is quoted; the number is
    // that of the last line read.
    if (!why && (why = as.end())) original = {};
    if (why) {
        char message[320];
        // At most 200 characters of the line are quoted, which leaves room in the buffer for the
        // reason after it.
        std::snprintf(message, sizeof message, "shader line %u: %.*s: %s", number,
                      static_cast<int>(trim(original).size() > 200 ? 200 : trim(original).size()),
                      trim(original).data(), why);
        gfx8_Note("%s", message);
        if (errors) {
            const uint32_t n = static_cast<uint32_t>(std::strlen(message));
            // The extra byte is already zero, so copying n bytes leaves a terminated string. If
            // this allocation fails, *errors stays null and the result is still ERR_FAIL.
            if ((*errors = XBuffer::Create(n + 1))) std::memcpy((*errors)->GetBufferPointer(), message, n);
        }
        return ERR_FAIL;
    }
    // Two header words come before the instructions: the version, then the size of the whole block
    // in bytes, header included. Each instruction takes kInstrWords words, so number i starts at 2
    // + i * kInstrWords.
    const uint32_t words = 2 + static_cast<uint32_t>(as.code.size()) * kInstrWords;
    XBuffer* b = XBuffer::Create(words * 4);
    if (!b) return ERR_OUTOFMEMORY;
    uint32_t* w = static_cast<uint32_t*>(b->GetBufferPointer());
    w[0] = as.pixel ? kPsVersion : kVsVersion;
    w[1] = words * 4;
    for (size_t i = 0; i < as.code.size(); ++i) ir_EncodeInstr(as.code[i], w + 2 + i * kInstrWords);
    *code = b;
    return OK;
}

}  // namespace gfx8
