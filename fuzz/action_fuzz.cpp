// Reads untrusted bytes as the "action" blocks of a definition file, every
// line handed to the action parser under a prefix and without one. Whatever
// the bytes, every name stays terminated within its field, no record in use
// has an empty name, the current record lies in the table, and the pulses
// the actions start stay within 0..65535.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "combat/weapon.h"
#include "fuzz_support.h"
#include "runtime/defread.h"
#include "world/action.h"
#include "world/ctrlreg.h"

namespace {

const char* g_prefix;

int32_t parse(TokenList* tokens, int32_t) {
    if (tokens != nullptr) action_ParseLine(tokens, nullptr, g_prefix);
    return 0;
}

void checkTable() {
    const ActionRecord* cur = action_GetCurrentParse();
    fuzz_Check(cur == nullptr || (cur >= action_Words.records && cur < action_Words.records + kActionRecords));
    for (const ActionRecord& r : action_Words.records) {
        fuzz_Check(strnlen(r.name, sizeof r.name) < sizeof r.name);
        fuzz_Check(strnlen(r.animName, sizeof r.animName) < sizeof r.animName);
        fuzz_Check(strnlen(r.userPointName, sizeof r.userPointName) < sizeof r.userPointName);
        fuzz_Check(r.ctrlReg >= 0 && r.ctrlReg < kCtrlRegCount);
        fuzz_Check(r.name[0] == 0 || r.handler != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    action_Reset();
    for (const char* prefix : {static_cast<const char*>(nullptr), "WPN_CAR15"}) {
        g_prefix = prefix;
        std::vector<char> copy(data, data + size);
        copy.push_back(0);
        def_ReadKeywordBuffer(copy.data(), static_cast<uint32_t>(size), parse, 0);
        checkTable();
    }
    // Pulses for a weapon slot and without one.
    static WeaponSlot slot;
    for (ActionRecord& r : action_Words.records)
        if (r.name[0] != 0) action_StartPulse(&r, (r.params & 1) != 0 ? &slot : nullptr, nullptr);
    for (int32_t step = 0; step < 40; ++step) {
        action_StepPulses();
        for (const ActionPulse& p : action_Words.pulses) fuzz_Check(p.action == 0 || (p.value >= 0 && p.value <= 65535));
    }
    return 0;
}
