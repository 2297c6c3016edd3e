// The music script: loaded whole, every offset of its header and routine
// records checked against the image (the image is never relocated: the
// machine adds offsets as it goes), the names of its functions resolved;
// the one context, its saved state and its variables.
#include <cstring>
#include <initializer_list>

#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "sound/music_local.h"
#include "sound/music_script_local.h"

// One script is loaded at a time, and this one context carries its running state. music_LoadScript
// checks the image once, music_StartScript picks a routine and fills the context, and each run of
// the machine starts from pc and stores it back. A null script means nothing is started; events,
// saved state and variable access all test it first.
MusicContext music_Context;

namespace {

constexpr uint32_t kHeaderBytes = 28;
constexpr uint32_t kRoutineBytes = 72;
constexpr uint32_t kRoutineNameBytes = 16;

// Process lifetime: the one loaded script and the function table names are
// looked up in.
MusicScript s_script;
bool s_scriptLoaded = false;
const MusicFunction* s_table = music_Functions;
uint32_t s_tableCount = 9;

// The sum is 64-bit so that two 32-bit values cannot wrap: offset 0xFFFFFFFF with 1 byte gives
// 0x100000000 and is refused. Callers widen their count times 4 for the same reason.
bool fits(uint64_t offset, uint64_t bytes, uint32_t size) { return offset + bytes <= size; }

// The function names: F entries of a length byte (counting itself) and a
// zero-terminated name inside it.
bool music_ResolveNames(MusicScript& s, uint32_t names) {
    uint64_t pos = names;
    for (uint32_t i = 0; i < s.functionCount; ++i) {
        if (!fits(pos, 1, s.size)) return false;
        const uint32_t length = s.image[pos];
        // A length below 2 leaves no room for the terminator. The entry for GSV has length 5: the
        // length byte, three letters and a zero.
        if (length < 2 || !fits(pos, length, s.size)) return false;
        const char* name = reinterpret_cast<const char*>(s.image + pos + 1);
        if (std::memchr(name, 0, length - 1) == nullptr) return false;
        // An unknown name does not refuse the script: null is kept, and opcode 64 then pushes 0
        // without a call. Names are resolved only here, so a function table must be registered
        // before the load.
        s.functions[i] = music_FindFunction(name);
        pos += length;
    }
    return true;
}

bool music_CheckScript(MusicScript& s) {
    const uint8_t* h = s.image;
    // The size test comes first because the reads below reach up to byte 27 of the header.
    if (s.size < kHeaderBytes || std::memcmp(h, "SCR0", 4) != 0) return false;
    s.routineCount = le32_Read(h + 8);
    s.routineTable = le32_Read(h + 12);
    s.functionCount = le32_Read(h + 16);
    if (!fits(s.routineTable, uint64_t{s.routineCount} * 4, s.size)) return false;
    // functions is a fixed array of kScriptMaxFunctions, and music_ResolveNames fills it without a
    // bound of its own.
    if (s.functionCount > kScriptMaxFunctions) return false;
    if (!fits(le32_Read(h + 24), uint64_t{s.functionCount} * 4, s.size)) return false;
    for (uint32_t i = 0; i < s.routineCount; ++i) {
        const uint32_t base = le32_Read(h + s.routineTable + 4 * i);
        MusicRoutine r;
        // A base of 0 marks an empty table entry, which music_StartScript skips as well.
        if (base != 0 && !music_ReadRoutine(s, base, &r)) return false;
    }
    return music_ResolveNames(s, le32_Read(h + 20));
}

}  // namespace

// Writes *out only on success, so a refused record leaves the caller's routine as it was.
bool music_ReadRoutine(const MusicScript& s, uint32_t base, MusicRoutine* out) {
    if (!fits(base, kRoutineBytes, s.size)) return false;
    const uint8_t* p = s.image + base;
    MusicRoutine r{};
    r.base = base;
    // Copies 15 of the 16 bytes into a zeroed record, so the name is terminated even when the
    // file's is not.
    std::memcpy(r.name, p + 8, kRoutineNameBytes - 1);
    r.varBytes = le32_Read(p + 24);
    r.localBytes = le32_Read(p + 28);
    r.code = le32_Read(p + 32);
    r.labels = le32_Read(p + 36);
    r.labelCount = le32_Read(p + 40);
    r.startLabel = le32_Read(p + 44);
    r.constants = le32_Read(p + 48);
    r.constantCount = le32_Read(p + 52);
    r.params = le32_Read(p + 60);
    r.handler = le32_Read(p + 64);
    const uint64_t at = base;
    // Variables and locals share the context's one data block, so their sum is limited, not each
    // alone; the memset in music_StartScript relies on this.
    if (uint64_t{r.varBytes} + r.localBytes > kScriptMaxData || r.params > r.localBytes) return false;
    if (!fits(at + r.code, 1, s.size)) return false;
    if (!fits(at + r.labels, uint64_t{r.labelCount} * 4, s.size)) return false;
    if (!fits(at + r.constants, uint64_t{r.constantCount} * 4, s.size)) return false;
    for (uint32_t field : {56u, 64u, 68u}) {
        // Offset 0 means absent for these three fields; the one at 64 is the event handler, which
        // music_RunScript tests for 0.
        const uint32_t offset = le32_Read(p + field);
        if (offset != 0 && !fits(at + offset, 1, s.size)) return false;
    }
    for (uint32_t i = 0; i < r.labelCount; ++i) {
        const uint32_t label = le32_Read(s.image + base + r.labels + 4 * i);
        if (label != 0 && !fits(at + label, 1, s.size)) return false;
    }
    for (uint32_t i = 0; i < r.constantCount; ++i) {
        // Only the first byte of a constant is checked here; the full length of a read is checked
        // in music_ScriptAccess when a script uses the address.
        if (!fits(at + le32_Read(s.image + base + r.constants + 4 * i), 1, s.size)) return false;
    }
    uint32_t start = 0;
    // A routine without a usable start label is refused, which lets music_StartScript and opcode
    // 63 count on it.
    if (!music_LabelPosition(s, r, r.startLabel, &start)) return false;
    *out = r;
    return true;
}

bool music_LabelPosition(const MusicScript& s, const MusicRoutine& r, uint32_t i, uint32_t* position) {
    if (i >= r.labelCount) return false;
    const uint32_t label = le32_Read(s.image + r.base + r.labels + 4 * i);
    // A zero entry is a label that does not exist. Other entries were range-checked in
    // music_ReadRoutine, so the position is not checked again.
    if (label == 0) return false;
    *position = label;
    return true;
}

void music_RegisterFunctions(const MusicFunction* table, uint32_t count) {
    // Keeps the pointer, not a copy: the table must outlive its use here and in any script
    // resolved against it.
    s_table = table;
    s_tableCount = count;
}

const MusicFunction* music_FindFunction(const char* name) {
    for (uint32_t i = 0; i < s_tableCount; ++i) {
        if (std::strncmp(s_table[i].name, name, sizeof s_table[i].name) == 0) return &s_table[i];
    }
    return nullptr;
}

MusicScript* music_LoadScript(const char* fileName) {
    // There is a single static script, so a second load returns null until music_FreeScript has
    // run.
    if (s_scriptLoaded || !file_Exists(fileName)) return nullptr;
    const int32_t size = file_FileSizeEx(fileName);
    void* image = size > 0 ? file_LoadFileEx(fileName) : nullptr;
    if (image == nullptr) return nullptr;
    s_script = MusicScript{};
    s_script.image = static_cast<uint8_t*>(image);
    s_script.size = static_cast<uint32_t>(size);
    if (!music_CheckScript(s_script)) {
        errlog_Write("music script refused: its offsets do not fit the file");
        // The image belongs to s_script from here until music_FreeScript; on refusal it is
        // released at once and s_scriptLoaded stays false, so another load can follow.
        mem_FreeMem(image);
        s_script = MusicScript{};
        return nullptr;
    }
    s_scriptLoaded = true;
    return &s_script;
}

void music_FreeScript(MusicScript* script) {
    if (script == nullptr || script != &s_script || !s_scriptLoaded) return;
    // The context must let go before the image is freed, since the machine reads code through it.
    if (music_Context.script == script) music_ResetScript();
    mem_FreeMem(s_script.image);
    s_script = MusicScript{};
    s_scriptLoaded = false;
}

void music_StartScript(MusicScript* script, const char* entryName) {
    // Clearing first means that a start which finds no routine leaves no script running.
    music_ResetScript();
    if (script == nullptr) return;
    MusicContext& c = music_Context;
    bool found = false;
    // Pass 0 looks for the name, pass 1 takes the first routine that reads. With bases 0, 100 and
    // 300 and no matching name, the routine at 100 is chosen.
    for (uint32_t pass = 0; pass < 2 && !found; ++pass) {
        for (uint32_t i = 0; i < script->routineCount && !found; ++i) {
            const uint32_t base = le32_Read(script->image + script->routineTable + 4 * i);
            if (base == 0 || !music_ReadRoutine(*script, base, &c.routine)) continue;
            // The entry by name, else the first routine.
            found = pass == 1 || std::strncmp(c.routine.name, entryName, sizeof c.routine.name) == 0;
        }
    }
    if (!found) return;
    // Variables and locals start at zero; bytes past the routine's own area keep old contents,
    // which slot and music_ScriptAccess do not let a script reach.
    std::memset(c.data, 0, c.routine.varBytes + c.routine.localBytes);
    c.label = c.routine.startLabel;
    music_LabelPosition(*script, c.routine, c.label, &c.pc);
    c.script = script;
}

// Leaves the data block alone; music_StartScript zeroes the part the next routine uses.
void music_ResetScript() {
    MusicContext& c = music_Context;
    c.script = nullptr;
    c.routine = MusicRoutine{};
    c.pc = c.label = 0;
    c.eventPending = 0;
    c.event = 0;
}

uint8_t* music_ScriptAccess(uint32_t address, uint32_t bytes, bool writable) {
    const MusicContext& c = music_Context;
    if (c.script == nullptr) return nullptr;
    const uint64_t dataBytes = uint64_t{c.routine.varBytes} + c.routine.localBytes;
    // With 16 variable bytes and 8 local bytes, 4 bytes at 0x10000014 end exactly at 24 and fit,
    // while 0x10000015 does not.
    if (address >= kScriptDataBase && uint64_t{address} - kScriptDataBase + bytes <= dataBytes) {
        return music_Context.data + (address - kScriptDataBase);
    }
    if (!writable && address >= kScriptImageBase && uint64_t{address} - kScriptImageBase + bytes <= c.script->size) {
        return c.script->image + (address - kScriptImageBase);
    }
    return nullptr;
}

void music_SendEvent(uint8_t event) {
    if (music_Context.script == nullptr) return;
    music_Context.eventPending = 1;
    music_Context.event = event;
    // The event is handled before this returns: the run takes the pending flag and enters the
    // routine's handler if it has one.
    music_RunScript();
}

void music_SaveState(MusicStateRecord* record) {
    const MusicContext& c = music_Context;
    *record = MusicStateRecord{};
    record->size = sizeof(MusicStateRecord);
    if (c.script == nullptr) return;
    // Only variables are kept, not locals: 200 variable bytes are 50 words, of which the first 32
    // are saved.
    const uint32_t n = c.routine.varBytes / 4;
    record->count = n < kScriptMaxSaved ? n : kScriptMaxSaved;
    std::memcpy(record->vars, c.data, 4 * record->count);
    record->position = c.pc;
    record->label = c.label;
}

void music_LoadState(const MusicStateRecord* record) {
    MusicContext& c = music_Context;
    if (record->size != sizeof(MusicStateRecord) || c.script == nullptr) return;
    // A position or label from a savegame is checked as a jump would be.
    uint32_t position = 0;
    // Both checks precede any write, so a refused record leaves the running state untouched.
    if (uint64_t{c.routine.base} + record->position >= c.script->size ||
        !music_LabelPosition(*c.script, c.routine, record->label, &position)) {
        errlog_Write("music state refused: its position or label is not in the script");
        return;
    }
    uint32_t n = record->count < kScriptMaxSaved ? record->count : kScriptMaxSaved;
    // The count is cut to the routine's own variables, so that a record of 20 words loaded into 40
    // variable bytes fills 10 and does not spill into the locals.
    if (n > c.routine.varBytes / 4) n = c.routine.varBytes / 4;
    std::memcpy(c.data, record->vars, 4 * n);
    c.pc = record->position;
    c.label = record->label;
}

void music_SetVariable(uint32_t index, int32_t value) {
    int32_t* p = music_GetVariablePtr(index);
    if (p != nullptr) std::memcpy(p, &value, 4);
}

int32_t* music_GetVariablePtr(uint32_t index) {
    const MusicContext& c = music_Context;
    // Dividing first admits whole words only, and locals are out of reach. Unlike saving and
    // loading state, this also needs the music to be playing.
    if (!music_Stream.playing || c.script == nullptr || index >= c.routine.varBytes / 4) return nullptr;
    return reinterpret_cast<int32_t*>(music_Context.data) + index;
}
