// The "/DUMP" tool: where a listed set of the program's own functions and
// data lie, and their first bytes, for comparing builds. The game never
// reads the file.
#include <cstdio>

#include "platform/fault/plat_fault.h"
#include "runtime/game/game.h"
#include "runtime/game/state_runner.h"
#include "runtime/math_fixed.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"
#include "runtime/sysinfo.h"

namespace {

// Writes a text file giving, for a fixed table of functions and data objects, the run-time
// address, the same address with the load bias taken off, and the bytes found there. codedump_Run
// builds the table, opens the file and asks for the bias once, then hands each row to row_Write,
// which reads through plat_ReadMemory instead of through the pointer.
struct CodeDumpRow {
    const char* name;
    const void* address;
};

constexpr int kDumpBytes = 64;

void row_Write(std::FILE* f, const CodeDumpRow& row, uintptr_t bias) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(row.address);
    std::fprintf(f, "%s $%016lx (map $%016lx)\n", row.name, static_cast<unsigned long>(at),
                 static_cast<unsigned long>(at - bias));
    uint8_t bytes[kDumpBytes];
    size_t readable = 0;
    plat_ReadMemory(at, bytes, sizeof bytes, &readable);
    // Only the bytes reported as readable are printed, 16 to a line. With 20 of them the second
    // line holds 4 and the newline below ends it; with all 64 that newline leaves a blank line
    // between rows.
    for (size_t i = 0; i < readable; ++i) std::fprintf(f, (i + 1) % 16 == 0 ? "%02x\n" : "%02x ", bytes[i]);
    std::fputs("\n", f);
}

}  // namespace

void codedump_Run(const char* name, int32_t buildNumber) {
    const CodeDumpRow rows[] = {
        {"game_Main", reinterpret_cast<const void*>(&game_Main)},
        {"game_Init", reinterpret_cast<const void*>(&game_Init)},
        {"game_ParseCommandLine", reinterpret_cast<const void*>(&game_ParseCommandLine)},
        {"game_Shutdown", reinterpret_cast<const void*>(&game_Shutdown)},
        {"state_Run", reinterpret_cast<const void*>(&state_Run)},
        {"mem_GetMemEx", reinterpret_cast<const void*>(&mem_GetMemEx)},
        {"sys_DumpException", reinterpret_cast<const void*>(&sys_DumpException)},
        {"sysinfo_Probe", reinterpret_cast<const void*>(&sysinfo_Probe)},
        {"SysMgr", &SysMgr},
        {"game_Shell", &game_Shell},
        {"math_SineTable", math_SineTable},
    };
    char fileName[64];
    // "kurvq" and 1227 give kurvq1227.cod in the working folder; an existing file of that name is
    // overwritten.
    std::snprintf(fileName, sizeof fileName, "%s%i.cod", name, buildNumber);
    std::FILE* f = std::fopen(fileName, "w");
    if (f == nullptr) return;
    const uintptr_t bias = plat_ProgramLoadBias();
    for (const CodeDumpRow& row : rows) row_Write(f, row, bias);
    std::fclose(f);
}
