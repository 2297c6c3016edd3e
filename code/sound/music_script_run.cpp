// The music script's machine: a value stack of 256 words and a call stack
// of 32 positions, both empty at the start of every run. Every fetch, jump,
// access and stack use is checked; a fault ends the run, stops the music
// and writes one log line. A run ends at a yield, after 32 opcodes once the
// value stack is empty, and after 4,096 opcodes where it stands.
#include <cstdio>
#include <cstring>

#include "runtime/errlog.h"
#include "runtime/le32.h"
#include "sound/music_local.h"
#include "sound/music_script_local.h"

namespace {

// Next goes on with the following instruction, Yield ends the run and keeps its position, Fault
// ends it and stops the music.
enum class Op { Next, Yield, Fault };

// State of a single run, local to music_RunScript, so neither stack outlives it. sp is the index
// of the top value, with 0 for empty. pc is a working copy that reaches the context only when the
// run ends without a fault.
struct Machine {
    const MusicScript& s;
    MusicContext& c;
    int32_t stack[kScriptValueStack + 1] = {};  // [0] a guard: the top of an empty stack
    uint32_t sp = 0;
    uint32_t calls[kScriptCallStack] = {};
    uint32_t csp = 0;
    uint32_t pc = 0;
    const char* fault = nullptr;
    uint32_t faultAt = 0;
};

Op fail(Machine& m, const char* why, uint32_t at) {
    // Only the pointer is kept until the log line is written, so why must be a string that lasts,
    // such as a literal.
    m.fault = why;
    m.faultAt = at;
    return Op::Fault;
}

// n bytes of code at pc (from the routine record), or null.
const uint8_t* fetch(Machine& m, uint32_t pc, uint32_t n) {
    const uint64_t at = uint64_t{m.c.routine.base} + pc;
    // The limit is the end of the image, not of the routine, whose record holds no code length.
    return at + n <= m.s.size ? m.s.image + at : nullptr;
}

bool push(Machine& m, int32_t v) {
    // sp may reach 256 because the array has one more element for the guard.
    if (m.sp >= kScriptValueStack) return false;
    m.stack[++m.sp] = v;
    return true;
}

bool pop(Machine& m, int32_t* v) {
    if (m.sp == 0) return false;
    *v = m.stack[m.sp--];
    return true;
}

// The data block at a byte offset of the variables or the locals.
uint8_t* slot(Machine& m, bool local, uint32_t offset, uint32_t bytes) {
    const MusicRoutine& r = m.c.routine;
    const uint32_t area = local ? r.localBytes : r.varBytes;
    // Each area has its own bound, so a variable offset cannot run on into the locals. With 16
    // variable bytes, local offset 4 is data byte 20.
    if (uint64_t{offset} + bytes > area) return nullptr;
    return m.c.data + (local ? r.varBytes : 0) + offset;
}

int32_t load32(const uint8_t* p) { return static_cast<int32_t>(le32_Read(p)); }
void store32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// True is all bits set, so the bitwise opcodes also work as logic on truth values: ~(-1) is 0.
int32_t truth(bool b) { return b ? -1 : 0; }

// A binary operation: a below, b on top; false for a fault (division).
bool binary(uint8_t op, int32_t a, int32_t b, int32_t* out) {
    // Sums, differences and products use unsigned values so that overflow wraps instead of being
    // undefined.
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
        case 16: *out = static_cast<int32_t>(ua + ub); return true;
        case 17: *out = static_cast<int32_t>(ua - ub); return true;
        case 18: *out = static_cast<int32_t>(ua * ub); return true;
        case 19:
        case 20:
            // INT32_MIN / -1 does not fit in 32 bits, and its remainder is undefined as well, so
            // both count as faults.
            if (b == 0 || (a == INT32_MIN && b == -1)) return false;
            *out = op == 19 ? a / b : a % b;
            return true;
        case 21: *out = truth(a != 0 && b != 0); return true;
        case 22: *out = truth(a != 0 || b != 0); return true;
        case 23: *out = a & b; return true;
        case 24: *out = a | b; return true;
        case 25: *out = a ^ b; return true;
        // Shift counts are cut to 0 to 31, the range C++ defines: a count of 33 shifts by 1.
        case 28: *out = static_cast<int32_t>(ua << (ub & 31)); return true;
        case 29: *out = a >> (ub & 31); return true;
        case 32: *out = truth(a == b); return true;
        case 33: *out = truth(a != b); return true;
        case 34: *out = truth(a >= b); return true;
        case 35: *out = truth(a <= b); return true;
        case 36: *out = truth(a > b); return true;
        default: *out = truth(a < b); return true;  // 37
    }
}

// Gatekeeper for binary, whose default case takes whatever is left to be 37; an opcode added here
// needs its own case there.
bool isBinary(uint8_t op) { return (op >= 16 && op <= 25) || op == 28 || op == 29 || (op >= 32 && op <= 37); }

// One instruction at m.pc; inSelect: it is a select's entry (no select there).
Op step(Machine& m, bool inSelect) {
    // Positions in faults, selects and returns are counted from the routine record. The opcode is
    // fetched alone first, because its operand length must be known before the whole instruction
    // can be checked.
    const uint32_t at = m.pc;
    const uint8_t* p = fetch(m, at, 1);
    if (p == nullptr) return fail(m, "code past the script", at);
    const uint8_t op = p[0];
    // Operand bytes by opcode.
    uint32_t operands = 0;
    if (op == 1 || op == 3 || op == 4 || op == 7 || op == 8 || op == 9 || (op >= 40 && op <= 43) || op == 51 ||
        op == 56 || op == 59 || op == 62 || op == 64)
        operands = 1;
    else if (op == 5 || op == 6 || op == 10 || op == 11 || op == 61)
        operands = 2;
    else if (op == 2 || op == 48 || op == 49 || op == 50 || op == 52 || op == 53)
        operands = 4;
    if (op > 64) return fail(m, "opcode over 64", at);
    p = fetch(m, at, 1 + operands);
    if (p == nullptr) return fail(m, "operands past the script", at);
    const uint8_t v = operands > 0 ? p[1] : 0;
    const uint8_t v2 = operands > 1 ? p[2] : 0;
    const uint32_t w = operands == 4 ? le32_Read(p + 1) : 0;
    // Moved on before the instruction runs: jumps simply overwrite it, and a call saves it as the
    // return position.
    m.pc = at + 1 + operands;
    const MusicRoutine& r = m.c.routine;
    int32_t a = 0, b = 0;
    if (isBinary(op)) {
        // The right operand is on top: pushing 10, then 3, then opcode 17 gives 7.
        if (!pop(m, &b) || !pop(m, &a)) return fail(m, "value stack underflow", at);
        int32_t result;
        if (!binary(op, a, b, &result)) return fail(m, "division by zero or overflow", at);
        // Cannot overflow, since two values have just been popped.
        push(m, result);
        return Op::Next;
    }
    switch (op) {
        case 1:
            // The operand byte is unsigned, 0 to 255; negative or larger numbers need opcode 2.
            if (!push(m, v)) return fail(m, "value stack overflow", at);
            return Op::Next;
        case 2:
            if (!push(m, static_cast<int32_t>(w))) return fail(m, "value stack overflow", at);
            return Op::Next;
        case 3:
        case 4: {
            const uint8_t* q = slot(m, op == 4, v, 4);
            if (q == nullptr) return fail(m, "variable outside its area", at);
            if (!push(m, load32(q))) return fail(m, "value stack overflow", at);
            return Op::Next;
        }
        case 5:
        case 6: {
            // Only the first byte must lie in the area; whoever uses the address later has its
            // full length checked by music_ScriptAccess.
            if (slot(m, op == 6, v, 1) == nullptr) return fail(m, "variable outside its area", at);
            const uint32_t address = kScriptDataBase + (op == 6 ? r.varBytes : 0) + v;
            if (!push(m, static_cast<int32_t>(address))) return fail(m, "value stack overflow", at);
            return Op::Next;
        }
        case 7: {
            if (v >= r.constantCount) return fail(m, "constant outside the table", at);
            const uint32_t constant = le32_Read(m.s.image + r.base + r.constants + 4 * v);
            // Constant offsets count from the routine record, so its base is added to form an
            // address in the read-only image region.
            if (!push(m, static_cast<int32_t>(kScriptImageBase + r.base + constant)))
                return fail(m, "value stack overflow", at);
            return Op::Next;
        }
        case 8:
        case 9: {
            uint8_t* q = slot(m, op == 9, v, 4);
            if (q == nullptr) return fail(m, "variable outside its area", at);
            if (!pop(m, &a)) return fail(m, "value stack underflow", at);
            store32(q, a);
            return Op::Next;
        }
        case 10:
        case 11: {
            if (!pop(m, &a)) return fail(m, "value stack underflow", at);
            // The byte count is rounded up to whole words: 5 bytes copy 2 words, and both ranges
            // are checked at that rounded size.
            const uint32_t words = (v2 + 3u) / 4u;
            const uint8_t* from = music_ScriptAccess(static_cast<uint32_t>(a), 4 * words, false);
            uint8_t* to = slot(m, op == 11, v, 4 * words);
            if (from == nullptr || to == nullptr) return fail(m, "copy outside the script's memory", at);
            // The last word goes first, so an overlapping copy to a higher address reads each
            // source word before overwriting it.
            for (uint32_t i = words; i-- > 0;) std::memmove(to + 4 * i, from + 4 * i, 4);
            return Op::Next;
        }
        case 12:
            if (!push(m, static_cast<int32_t>(kScriptContextAddress))) return fail(m, "value stack overflow", at);
            return Op::Next;
        case 15:
            // Also discards arguments left behind by opcode 64, and an empty stack lets a run end
            // after its first 32 opcodes.
            m.sp = 0;
            return Op::Next;
        case 26:
        case 27:
        case 30:
            if (m.sp == 0) return fail(m, "value stack underflow", at);
            a = m.stack[m.sp];
            // Negating through unsigned keeps INT32_MIN defined: it stays INT32_MIN.
            m.stack[m.sp] = op == 26 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : (op == 27 ? ~a : truth(a == 0));
            return Op::Next;
        case 40:
        case 41:
        case 42:
        case 43: {
            uint8_t* q = slot(m, op >= 42, v, 1);
            if (q == nullptr) return fail(m, "variable outside its area", at);
            *q = static_cast<uint8_t>(*q + ((op & 1) ? -1 : 1));
            return Op::Next;
        }
        case 48:
        case 49:
        case 50: {
            // The condition is popped whether or not the jump is taken.
            if (op != 48 && !pop(m, &a)) return fail(m, "value stack underflow", at);
            const bool jump = op == 48 || (op == 49 ? a == 0 : a != 0);
            if (!jump) return Op::Next;
            // Jump targets count from the routine's code, unlike calls, which count from its
            // record: code at 72 and operand 10 give pc 82. The sum is 64-bit so that a wrapped
            // target cannot pass as a valid one.
            const uint64_t target = uint64_t{r.code} + w;
            if (target > UINT32_MAX || fetch(m, static_cast<uint32_t>(target), 1) == nullptr)
                return fail(m, "jump past the script", at);
            m.pc = static_cast<uint32_t>(target);
            return Op::Next;
        }
        case 51:
            if (!push(m, 0)) return fail(m, "value stack overflow", at);
            return Op::Next;
        case 52:
            if (m.csp >= kScriptCallStack) return fail(m, "calls deeper than 32", at);
            if (fetch(m, w, 1) == nullptr) return fail(m, "call past the script", at);
            // pc is already past the operands, so a call at 100 returns to 105.
            m.calls[m.csp++] = m.pc;
            m.pc = w;
            return Op::Next;
        case 53: {
            // Refusing nesting keeps the recursion below to one level.
            if (inSelect) return fail(m, "select inside a select", at);
            const uint32_t n = p[1], size = p[3], length = p[4];
            if (!pop(m, &a)) return fail(m, "value stack underflow", at);
            const uint32_t after = at + length;
            const uint32_t index = static_cast<uint32_t>(a);
            // Entries of size bytes follow the 5-byte instruction, and length counts from its
            // opcode. At 100 with 3 entries of 5 bytes and length 20, index 2 is at 115 and the
            // code after is at 120.
            const uint64_t entry = uint64_t{at} + 5 + uint64_t{index} * size;
            // A negative index turns into a large unsigned one, fails the test against n and goes
            // on after the select.
            const uint8_t* e = index < n ? fetch(m, static_cast<uint32_t>(entry), 1) : nullptr;
            if (index < n && e == nullptr) return fail(m, "select entry past the script", at);
            if (e == nullptr || e[0] == 0) {
                m.pc = after;
                return Op::Next;
            }
            m.pc = static_cast<uint32_t>(entry);
            const Op result = step(m, true);
            // An entry that ends exactly at its size continues after the select, not in the next
            // entry. If the instruction went elsewhere, its pc stands. Select and entry count as
            // one opcode in music_RunScript.
            if (result != Op::Fault && m.pc == entry + size) m.pc = after;
            return result;
        }
        case 56: {
            if (v > m.sp) return fail(m, "value stack underflow", at);
            uint8_t* q = slot(m, true, r.params, 4u * v);
            if (q == nullptr) return fail(m, "parameters outside the locals", at);
            // The deepest value goes to the first parameter: with sp 5 and v 2, stack[4] is stored
            // first, then stack[5].
            for (uint32_t i = 0; i < v; ++i) store32(q + 4 * i, m.stack[m.sp - v + 1 + i]);
            m.sp -= v;
            return Op::Next;
        }
        case 57:
            if (m.csp == 0) return fail(m, "return on an empty call stack", at);
            m.pc = m.calls[--m.csp];
            return Op::Next;
        case 58:
            return Op::Yield;
        case 59:
        case 63: {
            const uint32_t label = op == 59 ? v : r.startLabel;
            uint32_t position = 0;
            if (!music_LabelPosition(m.s, r, label, &position)) return fail(m, "no such label", at);
            // The label is recorded with the position so that a saved state holds both; the code
            // there waits for the next run.
            m.c.label = label;
            m.pc = position;
            return Op::Yield;
        }
        case 61:
            // The low byte comes first: operands 1 and 2 select segment 513. The yield leaves pc
            // after this instruction, where the next run picks up.
            music_PlaySegment(static_cast<uint32_t>(v | v2 << 8));
            return Op::Yield;
        case 62:
            music_PlaySegment(v);
            return Op::Yield;
        case 64: {
            if (v >= m.s.functionCount) return fail(m, "function index past the table", at);
            const MusicFunction* f = m.s.functions[v];
            int32_t result = 0;
            if (f != nullptr) {
                // The count is checked but the arguments are not popped; they stay beneath the
                // result until the script removes them. For a function with no arguments on an
                // empty stack, the pointer is to the guard word.
                if (m.sp < f->args) return fail(m, "value stack underflow", at);
                bool fault = false;
                result = f->fn(&m.stack[m.sp], &fault);
                if (fault) return fail(m, "function given an address outside the script's memory", at);
            }
            if (!push(m, result)) return fail(m, "value stack overflow", at);
            return Op::Next;
        }
        default:
            // These take no operands and do nothing, yet still count towards the opcode limits.
            return Op::Next;  // 0, 13, 14, 31, 38, 39, 44..47, 54, 55, 60
    }
}

}  // namespace

void music_RunScript() {
    MusicContext& c = music_Context;
    if (c.script == nullptr) return;
    Machine m{.s = *c.script, .c = c};
    m.pc = c.pc;
    if (c.eventPending) {
        // Cleared before any code runs, so an event is handled once; without a handler it is
        // dropped and the run goes on from pc.
        c.eventPending = 0;
        if (c.routine.handler != 0) {
            // Entered like a call, so that opcode 57 in the handler resumes the script where it
            // stood. The handler finds 0 on top and the event number below it.
            m.calls[m.csp++] = c.pc;
            push(m, c.event);
            push(m, 0);
            m.pc = c.routine.handler;
        }
    }
    for (uint32_t count = 1;; ++count) {
        const Op op = step(m, false);
        if (op == Op::Fault) {
            char line[160];
            std::snprintf(line, sizeof line, "music script stopped: %s at %u", m.fault, m.faultAt);
            errlog_Write(line);
            // music_Stop releases the context, so the return skips the store of pc below.
            music_Stop();
            return;
        }
        // The upper limit stops a script that loops without yielding, even with values on its
        // stack.
        if (op == Op::Yield || count >= kScriptRunOpcodes) break;
        // The value stack is not kept between runs, so the run waits for it to empty: if a value
        // held at opcode 32 is used up at 35, the run ends there.
        if (count >= kScriptFreeOpcodes && m.sp == 0) break;
    }
    c.pc = m.pc;
}
