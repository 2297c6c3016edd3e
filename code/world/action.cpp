// The action table, its lookups and the "action" block parser.
#include "world/action.h"

#include <cstdio>
#include <cstring>

#include "combat/weapon.h"
#include "particles/particles.h"
#include "runtime/ascii.h"
#include "runtime/errlog.h"
#include "runtime/numparse.h"
#include "runtime/text_cut.h"
#include "runtime/text_fold.h"
#include "sound/sndtrig_game.h"
#include "world/ctrlreg.h"

namespace {

// Turns the lines of "action" blocks into records of one fixed table and finds those records again
// by name. An "action" line makes openBlock find or claim a record and set it as current; the
// lines after it fill that record until "end" lets it go. Lookups go through a hash index whose
// links are record index + 1, so that zeroed memory reads as an empty index. Names, chains and the
// firstFree mark must change together, which is why naming runs through nameIndexed and clearing
// through action_InitRecord. The lookups and the parser bring the zeroed table to its defaults
// first.
struct ActionFunctionRow {
    const char* name;
    ActionFn function;
    int32_t minParams;
};
const ActionFunctionRow kFunctions[kActionFunctions] = {
    {"null", action_Null, 0},
    {"wpn_std_null", wpn_std_null, 0},
    {"wpn_std_idle", wpn_std_idle, 0},
    {"wpn_std_emptyidle", wpn_std_emptyidle, 0},
    {"wpn_std_fire", wpn_std_fire, 0},
    {"wpn_std_recoil", wpn_std_recoil, 0},
    {"wpn_std_reload", wpn_std_reload, 0},
    {"wpn_std_empty", wpn_std_empty, 0},
    {"wpn_std_switchto", wpn_std_switchto, 0},
    {"wpn_std_switchfrom", wpn_std_switchfrom, 0},
    {"wpn_std_switchrank", wpn_std_switchrank, 0},
    {"wrhk_fire", wrhk_fire, 0},
    {"wrhk_fireflare", wrhk_fireflare, 0},
    {"powerup_pickup", powerup_pickup, 0},
    {"powerup_respawn", powerup_respawn, 0},
};

// The table's index of the record, -1 for one outside it (a fallback).
int32_t tableIndex(const ActionRecord* record) {
    const ActionRecord* first = action_Words.records;
    if (record < first || record >= first + kActionRecords) return -1;
    return static_cast<int32_t>(record - first);
}

// The bucket of a name of n characters, ignoring case.
int32_t nameBucket(const char* name, size_t n) {
    return static_cast<int32_t>(text_FoldHash(name, n) % kActionNameBuckets);
}
int32_t nameBucket(const char* name) { return nameBucket(name, std::strlen(name)); }

// Takes record i out of its chain by walking the links themselves, so the head needs no special
// case. With head 5, next[4] = 3 and next[2] = 0, unindexing record 2 stops at next[4] and writes
// 0 there.
void unindex(int32_t i) {
    ActionNameIndex& x = action_Words.index;
    // An unfiled record has bucket 0, which would address head[-1] below.
    if (x.bucket[i] == 0) return;
    int16_t* link = &x.head[x.bucket[i] - 1];
    while (*link != 0 && *link != i + 1) link = &x.next[*link - 1];
    if (*link != 0) *link = x.next[i];
    x.next[i] = 0;
    x.bucket[i] = 0;
}

// The table starts zeroed (program start or action_Reset): only the fields
// that are not zero in a fresh record need setting, and the index is empty.
// The lowest record of the name in its bucket: the chain is in no order.
ActionRecord* findInBucket(const char* name, int32_t b) {
    const ActionNameIndex& x = action_Words.index;
    int32_t found = kActionRecords;
    for (int32_t link = x.head[b]; link != 0; link = x.next[link - 1]) {
        const ActionRecord& r = action_Words.records[link - 1];
        // The index test comes first, so a name is compared only where it could lower the result.
        // Different names can share a bucket, so the name itself decides.
        if (link - 1 < found && r.name[0] != 0 && ascii_SameIgnoringCase(r.name, name)) found = link - 1;
    }
    return found < kActionRecords ? &action_Words.records[found] : nullptr;
}

// Files a just-named table record under bucket b, -1 for an empty name.
void nameIndexed(ActionRecord* record, int32_t b) {
    const int32_t i = tableIndex(record);
    // A record outside the table keeps its name but is never filed, as the links can only express
    // table indices.
    if (i < 0) return;
    ActionNameIndex& x = action_Words.index;
    unindex(i);
    // An empty name makes the record free again, so the mark moves down to it; otherwise
    // action_FindFree would start its scan above it.
    if (b < 0) {
        if (i < x.firstFree) x.firstFree = i;
        return;
    }
    // New records go to the front of the chain. Record 7 filed under bucket 3 leaves 8 in head[3]
    // and 4 in bucket[7].
    x.next[i] = x.head[b];
    x.head[b] = static_cast<int16_t>(i + 1);
    x.bucket[i] = static_cast<int16_t>(b + 1);
}

// These defaults must stay equal to the ones ensureInitialised sets, or a record never used before
// would differ from a cleared one.
ActionRecord freshRecord() {
    ActionRecord r{};
    r.handler = action_Null;
    r.anim = -1;
    r.ctrlRegInc = kActionDefaultCtrlRegInc;
    return r;
}
// Process lifetime, never written: what action_InitRecord copies, a short
// run of wide moves where clearing in place is a slower string store.
ActionRecord g_freshRecord = freshRecord();

// Runs once until action_Reset zeroes the flag. Zeroed records would otherwise have a null handler
// and animation 0 instead of none.
void ensureInitialised() {
    if (action_Words.initialised) return;
    for (ActionRecord& r : action_Words.records) {
        r.handler = action_Null;
        r.anim = -1;
        r.ctrlRegInc = kActionDefaultCtrlRegInc;
    }
    action_Words.initialised = 1;
}

// Copies at most size - 1 characters and always terminates.
void logError(const char* name, const char* what) {
    char text[kActionNameSize + 96];
    std::snprintf(text, sizeof text, "Error parsing action %s: %s", name, what);
    errlog_Write(text);
}

void logNotFound(const char* keyword, const char* argument, const char* action) {
    char text[kTokenLineMax + 2 * kActionNameSize + 64];
    std::snprintf(text, sizeof text, "Couldn't find %s (%s) for action (%s)", keyword, argument, action);
    errlog_Write(text);
}

// A sound-trigger entry by name: the mission's game bank first, then its
// second bank.
const SoundEntry* findSound(const char* name) {
    const SoundEntry* e = sndtrig_FindEntry(name, &sound_GameBank);
    return e != nullptr ? e : sndtrig_FindEntry(name, &sound_SecondBank);
}

int32_t readDelay(const char* text) {
    return ascii_SameIgnoringCase(text, "auto") ? kActionAuto : num_ParseInt(text);
}

// "action": opens a block on the record of the (prefixed) name.
int32_t openBlock(const char* given, const char* prefix) {
    // snprintf returns the uncut length, so the test below catches names that do not fit: 63
    // characters with the prefix and "_" pass, 64 are refused.
    char name[kActionNameSize + 1];
    int32_t length;
    if (prefix != nullptr)
        length = std::snprintf(name, sizeof name, "%s_%s", prefix, given);
    else
        length = std::snprintf(name, sizeof name, "%s", given);
    // The name is built before this test so that the message can give it. The earlier block stays
    // open, and the lines that follow go on filling its record.
    if (action_Words.current != nullptr) {
        logError(name, "forgot an end");
        return 1;
    }
    // An empty name would read as a free record, and a cut one as another
    // action's.
    if (given[0] == 0 || length <= 0 || length >= kActionNameSize) {
        logError(name, "bad name");
        return 1;
    }
    // One hash serves both the search and the filing below.
    const int32_t b = nameBucket(name, static_cast<size_t>(length));
    ActionRecord* record = findInBucket(name, b);
    if (record == nullptr) record = action_FindFree();
    if (record == nullptr) {
        logError(name, "ran out of action table space");
        return 1;
    }
    // A name defined before gets its old record back, cleared to the defaults, so nothing of the
    // earlier block survives. Clearing must come before naming because it also wipes the name and
    // takes the record out of the index.
    action_InitRecord(record);
    std::memcpy(record->name, name, static_cast<size_t>(length) + 1);
    nameIndexed(record, b);
    action_Words.current = record;
    return 0;
}

// "function": the handler by name and its numbers packed by how many the
// line has.
int32_t readFunction(ActionRecord* r, const TokenList* tokens) {
    const char* fname = tokens->count > 1 ? tokens->token[1] : "";
    const ActionFunctionRow* row = nullptr;
    for (const ActionFunctionRow& f : kFunctions)
        if (ascii_SameIgnoringCase(f.name, fname)) {
            row = &f;
            break;
        }
    // An unknown function is logged but does not fail the line: the action still runs, with the
    // default function.
    if (row == nullptr) {
        logNotFound(tokens->token[0], fname, r->name);
        r->handler = action_Null;
        return 0;
    }
    // Tokens 0 and 1 are the keyword and the function's name, so count - 2 numbers follow.
    if (tokens->count - 2 < row->minParams) {
        logNotFound("bad function params", fname, r->name);
        return 1;
    }
    r->handler = row->function;
    uint32_t p[4] = {};
    for (int32_t i = 0; i < 4 && i + 2 < tokens->count; ++i) p[i] = static_cast<uint32_t>(num_ParseInt(tokens->token[i + 2]));
    // The count includes the two leading words, so case 5 is three numbers: 1 2 3 packs to
    // 0x00010203, while 1 2 alone gives 0x00010002. The masks keep a negative or large number out
    // of its neighbours' bits. Other counts leave params unchanged.
    switch (tokens->count) {
        case 3: r->params = p[0]; break;
        case 4: r->params = (p[0] << 16) | (p[1] & 0xFFFFu); break;
        case 5: r->params = (p[0] << 16) | ((p[1] & 0xFFu) << 8) | (p[2] & 0xFFu); break;
        case 6: r->params = (p[0] << 24) | ((p[1] & 0xFFu) << 16) | ((p[2] & 0xFFu) << 8) | (p[3] & 0xFFu); break;
        default: break;
    }
    return 0;
}

}  // namespace

// The record leaves its chain before the copy wipes its name, and the free mark drops to it if it
// lies lower. Until it is named it counts as free, so a caller must name it before the next
// action_FindFree or the same record can be handed out again.
void action_InitRecord(ActionRecord* record) {
    if (record == nullptr) return;
    const int32_t i = tableIndex(record);
    if (i >= 0) {
        unindex(i);
        if (i < action_Words.index.firstFree) action_Words.index.firstFree = i;
    }
    *record = g_freshRecord;
}

// The hash is taken from the stored, cut name, not from the argument, so the bucket matches what a
// later search compares. A null or empty name frees the record.
void action_NameRecord(ActionRecord* record, const char* name) {
    if (record == nullptr) return;
    text_CopyCut(record->name, sizeof record->name, name != nullptr ? name : "");
    nameIndexed(record, record->name[0] != 0 ? nameBucket(record->name) : -1);
}

ActionRecord* action_FindByName(const char* name) {
    ensureInitialised();
    if (name == nullptr || name[0] == 0) return nullptr;
    return findInBucket(name, nameBucket(name));
}

// Only finds and does not claim: two calls with no naming between them return the same record.
// firstFree is a lower bound, so the scan skips records known to be named.
ActionRecord* action_FindFree() {
    ensureInitialised();
    ActionNameIndex& x = action_Words.index;
    for (int32_t i = x.firstFree; i < kActionRecords; ++i)
        if (action_Words.records[i].name[0] == 0) {
            x.firstFree = i;
            return &action_Words.records[i];
        }
    // With the table full, later calls end at once until a record is cleared or loses its name.
    x.firstFree = kActionRecords;
    return nullptr;
}

// Unlike action_NameRecord this refuses a name of 64 or more characters instead of cutting it,
// since a cut name could match another action's record.
ActionRecord* action_FindOrClaim(const char* name) {
    ensureInitialised();
    if (name == nullptr || name[0] == 0) return nullptr;
    const size_t n = strnlen(name, kActionNameSize);
    if (n >= kActionNameSize) return nullptr;
    const int32_t b = nameBucket(name, n);
    ActionRecord* record = findInBucket(name, b);
    if (record != nullptr) return record;
    record = action_FindFree();
    if (record == nullptr) return nullptr;
    action_InitRecord(record);
    std::memcpy(record->name, name, n + 1);
    nameIndexed(record, b);
    return record;
}

// Null outside a block, so the record has to be fetched after its "action" line and before its
// "end".
ActionRecord* action_GetCurrentParse() { return action_Words.current; }

// An unknown name gives null here, not the action_Null that a "function" line falls back to.
ActionFn action_FindFunction(const char* name) {
    for (const ActionFunctionRow& f : kFunctions)
        if (name != nullptr && ascii_SameIgnoringCase(f.name, name)) return f.function;
    return nullptr;
}

int32_t action_ParseLine(TokenList* tokens, void*, const char* prefix) {
    ensureInitialised();
    if (tokens == nullptr || tokens->count < 1) return 0;
    const char* keyword = tokens->token[0];
    const char* arg = tokens->count > 1 ? tokens->token[1] : "";
    // Tested before the current record is looked at, so that openBlock can report a block left
    // without its "end".
    if (ascii_SameIgnoringCase(keyword, "action")) return openBlock(arg, prefix);
    ActionRecord* r = action_Words.current;
    // After a refused "action" line no record is current, so the rest of that block is skipped
    // here without further errors.
    if (r == nullptr) return 0;
    if (ascii_SameIgnoringCase(keyword, "end")) {
        action_Words.current = nullptr;
    } else if (ascii_SameIgnoringCase(keyword, "particle")) {
        const int32_t handle = particle_FindEffect(arg);
        // Handle 0 means no effect; the record keeps the particle it had.
        if (handle == 0) {
            logNotFound(keyword, arg, r->name);
            return 1;
        }
        r->particle = static_cast<uint16_t>(handle);
    } else if (ascii_SameIgnoringCase(keyword, "particleuserpoint")) {
        text_CopyCut(r->userPointName, sizeof r->userPointName, arg);
    } else if (ascii_SameIgnoringCase(keyword, "soundset") || ascii_SameIgnoringCase(keyword, "soundsetend")) {
        const SoundEntry* e = findSound(arg);
        if (e == nullptr) {
            logNotFound(keyword, arg, r->name);
            return 1;
        }
        if (ascii_SameIgnoringCase(keyword, "soundset"))
            r->startSound = e;
        else
            r->endSound = e;
    } else if (ascii_SameIgnoringCase(keyword, "delaystart")) {
        r->delayStart = readDelay(arg);
    } else if (ascii_SameIgnoringCase(keyword, "delay") || ascii_SameIgnoringCase(keyword, "delayend")) {
        // Both keywords write the same field, so the later line wins.
        r->delay = readDelay(arg);
    } else if (ascii_SameIgnoringCase(keyword, "ctrlreginc")) {
        r->ctrlRegInc = num_ParseInt(arg);
    } else if (ascii_SameIgnoringCase(keyword, "ctrlreg")) {
        const int32_t index = ctrlreg_FindIndex(arg);
        // Index 0 is refused too, because ctrlReg 0 stands for no register.
        if (index <= 0) {
            logNotFound(keyword, arg, r->name);
            return 1;
        }
        r->ctrlReg = index;
    } else if (ascii_SameIgnoringCase(keyword, "anim")) {
        // Only the name is kept; the anim index stays at -1 here.
        text_CopyCut(r->animName, sizeof r->animName, arg);
    } else if (ascii_SameIgnoringCase(keyword, "function")) {
        return readFunction(r, tokens);
    }
    // Unknown keywords end here as well and are ignored without a message.
    return 0;
}
