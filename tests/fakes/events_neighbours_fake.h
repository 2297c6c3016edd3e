// The mission events' and dialogs' neighbours that are not built yet, as
// their tests watch them: every call recorded in order, the FARP screen
// answering as a test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EventsFake {
    std::vector<std::string> calls;
    int32_t farpOpen = 0;  // farp_IsScreenOpen's answer
};
extern EventsFake events_Fake;
void events_ResetFake();
// The calls that begin with prefix, in order.
std::vector<std::string> events_FakeCalls(const std::string& prefix);
