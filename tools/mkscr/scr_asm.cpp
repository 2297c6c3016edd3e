/*
 * Assembles script text into an SCR0 image in two stages. The line loop first collects the
 * function names and, for each routine, its instructions, labels and constants; nothing is written
 * to the output until the whole text has parsed. The layout loop then sizes a routine's
 * instructions to place its labels and emits the bytes afterwards, so a jump can name a label
 * further down. Positions within a routine count from its record, while the header and the routine
 * table hold offsets from the image's start. Errors travel up as text, with an empty string
 * meaning success.
 */
#include "mkscr/scr_asm.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// The operand kind decides both the size counted by operandBytes and the bytes written by emit. A
// new kind must go into both switches with the same length, or label positions no longer match the
// code.
struct Mnemonic {
    const char* name;
    uint8_t opcode;
    char operands;  // "" none, 'b' byte, 'o' byte and a 0, 'w' word, 'h' half, 'c' byte byte, 'j' label word, 'l' label byte, 'f' function byte
};

// The words select, op and none have no row here, since sizeOf and emit handle them by name before
// they search the table.
const Mnemonic kMnemonics[] = {
    {"nop", 0, 0},        {"pushb", 1, 'b'},   {"pushw", 2, 'w'},    {"var", 3, 'b'},     {"local", 4, 'b'},
    {"varaddr", 5, 'o'},  {"localaddr", 6, 'o'}, {"const", 7, 'b'},  {"setvar", 8, 'b'},  {"setlocal", 9, 'b'},
    {"copyvar", 10, 'c'}, {"copylocal", 11, 'c'}, {"context", 12, 0}, {"clear", 15, 0},    {"add", 16, 0},
    {"sub", 17, 0},       {"mul", 18, 0},      {"div", 19, 0},       {"mod", 20, 0},      {"land", 21, 0},
    {"lor", 22, 0},       {"and", 23, 0},      {"or", 24, 0},        {"xor", 25, 0},      {"neg", 26, 0},
    {"not", 27, 0},       {"shl", 28, 0},      {"shr", 29, 0},       {"lnot", 30, 0},     {"eq", 32, 0},
    {"ne", 33, 0},        {"ge", 34, 0},       {"le", 35, 0},        {"gt", 36, 0},       {"lt", 37, 0},
    {"incvar", 40, 'b'},  {"decvar", 41, 'b'}, {"inclocal", 42, 'b'}, {"declocal", 43, 'b'}, {"jmp", 48, 'j'},
    {"jz", 49, 'j'},      {"jnz", 50, 'j'},    {"push0", 51, 'b'},   {"call", 52, 'j'},   {"params", 56, 'b'},
    {"ret", 57, 0},       {"yield", 58, 0},    {"golabel", 59, 'l'}, {"playw", 61, 'h'},  {"play", 62, 'b'},
    {"restart", 63, 0},   {"fn", 64, 'f'},
};

const Mnemonic* findMnemonic(const std::string& name) {
    for (const Mnemonic& m : kMnemonics) {
        if (name == m.name) return &m;
    }
    return nullptr;
}

// Counts the bytes after the opcode, so sizeOf adds one for the opcode itself.
uint32_t operandBytes(char kind) {
    switch (kind) {
        case 'b': case 'l': case 'f': return 1;
        case 'o': case 'h': case 'c': return 2;
        case 'w': case 'j': return 4;
        default: return 0;
    }
}

// The whole token must be used up, so "12a" fails. Base 0 lets strtoll accept the 0x prefix as
// well as a sign.
bool number(const std::string& t, int64_t* v) {
    if (t.empty()) return false;
    char* end = nullptr;
    *v = std::strtoll(t.c_str(), &end, 0);
    return end && *end == 0;
}

// Overwrites four bytes that must already exist, lowest byte first: 0x1234 becomes 34 12 00 00.
void put32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void add32(std::vector<uint8_t>* out, uint32_t v) {
    out->resize(out->size() + 4);
    put32(out, out->size() - 4, v);
}

// One instruction, its label references kept for the second pass.
struct Instr {
    int line;
    // words[0] is the mnemonic. For a select entry the leading "entry" has been removed, so both
    // kinds look alike to sizeOf and emit.
    std::vector<std::string> words;
    uint32_t pos;       // from the routine record
    uint32_t pad = 0;   // a select entry: its size
};

struct Routine {
    std::string name;
    uint32_t vars = 0, locals = 0, params = 0;
    std::vector<Instr> code;
    // The order here is the label index, which 'l' operands, the label table and the start label
    // all refer to.
    std::vector<std::string> labelNames;
    // Holds instruction indices while parsing and byte positions from the record once the layout
    // has placed the routine; emit needs the latter.
    std::map<std::string, uint32_t> labelPos;
    std::vector<std::vector<uint32_t>> constants;
    // Empty selects label index 0.
    std::string start;
    int64_t handler = -1;  // index into code
};

std::string at(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Bytes of one instruction (a select counts its entries).
std::string sizeOf(const Instr& in, uint32_t* size) {
    const std::string& m = in.words[0];
    if (m == "op") {
        *size = static_cast<uint32_t>(in.words.size() - 1);
        return in.words.size() >= 2 ? "" : at(in.line, "op needs an opcode");
    }
    // These are the five bytes of the select itself. Its entries are separate instructions that
    // take up their pad size in the layout.
    if (m == "select") {
        *size = 5;
        return in.words.size() == 3 ? "" : at(in.line, "select N SIZE");
    }
    if (m == "none") {
        *size = 1;
        return "";
    }
    const Mnemonic* mn = findMnemonic(m);
    if (!mn) return at(in.line, "no instruction \"" + m + "\"");
    *size = 1 + operandBytes(mn->operands);
    return "";
}

// Appends one instruction to the image. It expects r.labelPos to hold final positions and sizeOf
// to have accepted the instruction already.
std::string emit(const Instr& in, const Routine& r, const std::vector<std::string>& functions, uint32_t codeBase,
                 std::vector<uint8_t>* out) {
    const std::string& m = in.words[0];
    // Reads word i as a number, turning a missing or malformed operand into a message with the
    // source line.
    auto value = [&](size_t i, int64_t* v) -> std::string {
        if (i >= in.words.size()) return at(in.line, m + ": an operand is missing");
        if (!number(in.words[i], v)) return at(in.line, m + ": not a number: " + in.words[i]);
        return "";
    };
    // Remembered so that the padding at the end can measure what this instruction wrote.
    const size_t start = out->size();
    if (m == "op" || m == "none") {
        // Starts after the mnemonic, so "op 5 1" writes the bytes 5 and 1. Each value keeps its
        // low byte, which makes -1 the byte 0xFF.
        for (size_t i = 1; i < in.words.size(); ++i) {
            int64_t v;
            if (std::string e = value(i, &v); !e.empty()) return e;
            out->push_back(static_cast<uint8_t>(v));
        }
        if (m == "none") out->push_back(0);
    } else if (m == "select") {
        int64_t n, size;
        if (std::string e = value(1, &n); !e.empty()) return e;
        if (std::string e = value(2, &size); !e.empty()) return e;
        // The last byte is the distance from the opcode to the end of the entries: "select 3 4"
        // gives 53, 3, 0, 4, 17, from 5 + 3 * 4.
        out->insert(out->end(), {53, static_cast<uint8_t>(n), 0, static_cast<uint8_t>(size),
                                 static_cast<uint8_t>(5 + n * size)});
    } else {
        // Cannot be null here, since sizeOf has already rejected unknown mnemonics for the whole
        // routine.
        const Mnemonic* mn = findMnemonic(m);
        out->push_back(mn->opcode);
        int64_t v = 0, v2 = 0;
        switch (mn->operands) {
            case 'b':
                // The operand may be left out and is then 0, unlike those of the other kinds.
                if (in.words.size() > 1 && !number(in.words[1], &v)) return at(in.line, "not a number");
                out->push_back(static_cast<uint8_t>(v));
                break;
            case 'o':
                if (std::string e = value(1, &v); !e.empty()) return e;
                out->insert(out->end(), {static_cast<uint8_t>(v), 0});
                break;
            case 'c':
                if (std::string e = value(1, &v); !e.empty()) return e;
                if (std::string e = value(2, &v2); !e.empty()) return e;
                out->insert(out->end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v2)});
                break;
            case 'h':
                if (std::string e = value(1, &v); !e.empty()) return e;
                // Low byte first: 300 is written as 0x2C, 0x01.
                out->insert(out->end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
                break;
            case 'w':
                if (std::string e = value(1, &v); !e.empty()) return e;
                add32(out, static_cast<uint32_t>(v));
                break;
            case 'j': {
                if (in.words.size() < 2) return at(in.line, m + " needs a label");
                const auto it = r.labelPos.find(in.words[1]);
                if (it != r.labelPos.end()) {
                    // Opcode 52 is call, which keeps the position from the record; the jumps
                    // subtract the record's size. A label on the first instruction sits at
                    // position 72, so call writes 72 and jmp writes 0.
                    add32(out, mn->opcode == 52 ? it->second : it->second - codeBase);
                } else if (number(in.words[1], &v)) {
                    add32(out, static_cast<uint32_t>(v));  // a raw offset
                } else {
                    return at(in.line, "no label " + in.words[1]);
                }
                break;
            }
            case 'l': {
                if (in.words.size() < 2) return at(in.line, m + " needs a label");
                // Writes the label's index rather than its position. Names are tried first, and a
                // number that matches no name is taken as the index itself.
                uint32_t index = 0;
                while (index < r.labelNames.size() && r.labelNames[index] != in.words[1]) ++index;
                if (index == r.labelNames.size() && !number(in.words[1], &v)) return at(in.line, "no label " + in.words[1]);
                out->push_back(static_cast<uint8_t>(index < r.labelNames.size() ? index : v));
                break;
            }
            case 'f': {
                if (in.words.size() < 2) return at(in.line, "fn needs a function");
                // The text has been read completely by now, so a function line may come after the
                // fn that uses it.
                uint32_t index = 0;
                while (index < functions.size() && functions[index] != in.words[1]) ++index;
                if (index == functions.size() && !number(in.words[1], &v)) return at(in.line, "no function " + in.words[1]);
                out->push_back(static_cast<uint8_t>(index < functions.size() ? index : v));
                break;
            }
            default:
                break;
        }
    }
    if (in.pad != 0) {
        // Positions were computed with the entry size, so a longer instruction would shift
        // everything behind it. A shorter one is filled up: "pushb 7" in entries of 5 bytes gets
        // three zeros.
        if (out->size() - start > in.pad) return at(in.line, "entry larger than its select's entries");
        out->resize(start + in.pad, 0);
    }
    return "";
}

}  // namespace

// The output is left alone when parsing fails, but an error during layout leaves a partial image
// in it, so use it only after an empty result.
std::string scrasm_Assemble(const std::string& text, std::vector<uint8_t>* out) {
    std::vector<std::string> functions;
    std::vector<Routine> routines;
    std::istringstream lines(text);
    std::string line;
    int number_ = 0;
    // Entries still owed to the latest select, and the size each of them is padded to.
    uint32_t pendingEntries = 0, entrySize = 0;
    while (std::getline(lines, line)) {
        ++number_;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty()) continue;
        // Checked ahead of all other statements, so nothing but blank or comment lines can stand
        // between a select and its entries. Those entries belong to routines.back(), which exists
        // because the select was accepted inside a routine.
        if (pendingEntries > 0) {
            if (w[0] != "entry" || w.size() < 2) return at(number_, "a select entry expected");
            Instr in{number_, std::vector<std::string>(w.begin() + 1, w.end()), 0, entrySize};
            routines.back().code.push_back(in);
            --pendingEntries;
            continue;
        }
        // Allowed anywhere outside a select's entries, even within a routine, which it does not
        // end.
        if (w[0] == "function") {
            if (w.size() != 2) return at(number_, "function NAME");
            functions.push_back(w[1]);
            continue;
        }
        if (w[0] == "routine") {
            int64_t vars, locals, params = 0;
            if (w.size() < 4 || !number(w[2], &vars) || !number(w[3], &locals) ||
                (w.size() > 4 && !number(w[4], &params)))
                return at(number_, "routine NAME VARS LOCALS [PARAMS]");
            Routine r;
            r.name = w[1];
            r.vars = static_cast<uint32_t>(vars);
            r.locals = static_cast<uint32_t>(locals);
            r.params = static_cast<uint32_t>(params);
            routines.push_back(r);
            continue;
        }
        if (routines.empty()) return at(number_, "outside a routine");
        // Use this reference within the current line only; a later routine statement may
        // reallocate the vector.
        Routine& r = routines.back();
        if (w[0] == "label") {
            if (w.size() != 2) return at(number_, "label NAME");
            r.labelNames.push_back(w[1]);
            r.labelPos[w[1]] = static_cast<uint32_t>(r.code.size());  // an index until placed
        } else if (w[0] == "start") {
            if (w.size() != 2) return at(number_, "start NAME");
            r.start = w[1];
        } else if (w[0] == "handler") {
            r.handler = static_cast<int64_t>(r.code.size());
        } else if (w[0] == "data") {
            std::vector<uint32_t> words;
            for (size_t i = 1; i < w.size(); ++i) {
                int64_t v;
                if (!number(w[i], &v)) return at(number_, "data WORD...");
                words.push_back(static_cast<uint32_t>(v));
            }
            r.constants.push_back(words);
        } else {
            r.code.push_back(Instr{number_, w, 0});
            // A select with the wrong number of words is stored all the same, and sizeOf reports
            // it during layout.
            if (w[0] == "select" && w.size() == 3) {
                int64_t n, s;
                // Both numbers are emitted as single bytes. The size must be at least 1 because a
                // pad of 0 marks an instruction that is not an entry.
                if (!number(w[1], &n) || !number(w[2], &s) || n < 0 || n > 255 || s < 1 || s > 255)
                    return at(number_, "select N SIZE");
                pendingEntries = static_cast<uint32_t>(n);
                entrySize = static_cast<uint32_t>(s);
            }
        }
    }
    if (pendingEntries > 0) return "the last select lacks entries";

    // Layout: header, routine table, each routine (record, code, labels,
    // constant table, constants), the names, the function table.
    out->assign(28, 0);
    std::memcpy(out->data(), "SCR0", 4);
    // Header words: routine count at 8, routine table at 12, function count at 16, names at 20,
    // function table at 24. The last three are filled in after the routines, when their places are
    // known.
    put32(out, 8, static_cast<uint32_t>(routines.size()));
    put32(out, 12, 28);
    // Reserves the routine table, whose words are patched as each routine's start becomes known.
    out->resize(out->size() + 4 * routines.size(), 0);
    for (size_t ri = 0; ri < routines.size(); ++ri) {
        Routine& r = routines[ri];
        const uint32_t base = static_cast<uint32_t>(out->size());
        put32(out, 28 + 4 * ri, base);
        const uint32_t code = 72;
        // Positions from the record; label indices become positions.
        uint32_t pos = code;
        std::vector<uint32_t> positions;
        for (Instr& in : r.code) {
            uint32_t size = 0;
            if (std::string e = sizeOf(in, &size); !e.empty()) return e;
            in.pos = pos;
            positions.push_back(pos);
            pos += in.pad != 0 ? in.pad : size;
        }
        // One position past the last instruction, for a label or handler that stands at the end of
        // the routine: two instructions give three positions.
        positions.push_back(pos);
        // Has to run before emit, and once only, as it replaces each index in place with its
        // position.
        for (auto& [name, index] : r.labelPos) index = positions[index];
        const uint32_t codeEnd = pos;
        out->resize(base + 72, 0);
        // Copies at most 15 characters, so the 16 bytes before the word at 24 end in a zero.
        for (size_t i = 0; i < r.name.size() && i < 15; ++i) (*out)[base + 8 + i] = static_cast<uint8_t>(r.name[i]);
        put32(out, base + 24, r.vars);
        put32(out, base + 28, r.locals);
        put32(out, base + 32, code);
        for (const Instr& in : r.code) {
            if (std::string e = emit(in, r, functions, code, out); !e.empty()) return e;
        }
        // Catches a disagreement between sizeOf and emit, which would leave labels pointing into
        // the wrong bytes.
        if (out->size() != base + codeEnd) return "internal: code size";
        const uint32_t labels = codeEnd;
        for (const std::string& name : r.labelNames) add32(out, r.labelPos[name]);
        const uint32_t constTable = static_cast<uint32_t>(out->size()) - base;
        out->resize(out->size() + 4 * r.constants.size(), 0);
        for (size_t c = 0; c < r.constants.size(); ++c) {
            // The constant's offset is taken before its words are appended, so it points at the
            // first of them.
            put32(out, base + constTable + 4 * c, static_cast<uint32_t>(out->size()) - base);
            for (uint32_t v : r.constants[c]) add32(out, v);
        }
        uint32_t startLabel = 0;
        while (startLabel < r.labelNames.size() && !r.start.empty() && r.labelNames[startLabel] != r.start) ++startLabel;
        // The search stops at 0 when no start was named and runs to the end when the name is
        // unknown. A routine without labels passes with index 0.
        if (startLabel == r.labelNames.size() && !r.labelNames.empty()) return "no start label " + r.start;
        put32(out, base + 36, labels);
        put32(out, base + 40, static_cast<uint32_t>(r.labelNames.size()));
        put32(out, base + 44, startLabel);
        put32(out, base + 48, constTable);
        put32(out, base + 52, static_cast<uint32_t>(r.constants.size()));
        put32(out, base + 60, r.params);
        // 0 can stand for no handler, since code starts at position 72.
        put32(out, base + 64, r.handler >= 0 ? positions[static_cast<size_t>(r.handler)] : 0);
    }
    put32(out, 16, static_cast<uint32_t>(functions.size()));
    put32(out, 20, static_cast<uint32_t>(out->size()));
    for (const std::string& f : functions) {
        // The length byte counts itself, the name and the closing zero: "play" is stored as 6, the
        // four letters, 0.
        out->push_back(static_cast<uint8_t>(f.size() + 2));
        out->insert(out->end(), f.begin(), f.end());
        out->push_back(0);
    }
    put32(out, 24, static_cast<uint32_t>(out->size()));
    out->resize(out->size() + 4 * functions.size(), 0);
    return "";
}
