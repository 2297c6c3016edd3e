// Errors of the shell: early errors from "earlyerr.txt" before any string
// table exists, fatal-error boxes, message boxes and the critical errors
// that the mission loader lists.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "runtime/game/game.h"
#include "runtime/sys.h"

namespace {

// Turns error numbers and records into text and shows it in message boxes. Early errors are looked
// up by line number in a plain text file, which also serves as the mark of the game folder.
// Critical errors are collected in game_Shell by game_AddCriticalError and read back by index
// through the count and format functions. Fatal errors shut the graphics down before their box
// appears, and do not return.
constexpr const char* kEarlyErrFile = "earlyerr.txt";

// An unknown kind gives an empty text, so the formatted error still names its source.
const char* criticalKind_Text(uint32_t kind) {
    switch (kind) {
        case 1:
            return "Memory allocation failed";
        case 2:
            return "Critical file not found";
        case 3:
            return "Too much memory allocated";
        default:
            return "";
    }
}

[[noreturn]] void fatal_Box(const char* text) {
    Ghw::EndScene();
    Ghw::Shutdown();
    sys_MessageBox(SysMgr.hWnd, text, "Program Error", kSysMbOk);
    sys_FatalExit();
}

}  // namespace

// Lines count from 0, so kEarlyErrNoPack, 3, reads the fourth. A line past the end leaves buffer
// empty; a file that can't be opened puts a fixed message there instead.
void game_ReadEarlyError(const char* path, int32_t line, char* buffer) {
    buffer[0] = '\0';
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        std::snprintf(buffer, kEarlyErrLineSize, "Error: Unable to open EARLYERR.TXT");
        return;
    }
    char text[kEarlyErrLineSize];
    // fgets takes at most 1023 characters at a time, so a longer line would count as several and
    // shift the numbers after it.
    for (int32_t n = 0; std::fgets(text, sizeof text, f) != nullptr; ++n) {
        if (n != line) continue;
        text[std::strcspn(text, "\r\n")] = '\0';
        std::snprintf(buffer, kEarlyErrLineSize, "%s", text);
        break;
    }
    std::fclose(f);
}

void game_ShowEarlyError(void* hWnd, int32_t line) {
    char text[kEarlyErrLineSize];
    game_ReadEarlyError(kEarlyErrFile, line, text);
    sys_MessageBox(hWnd, text, "", kSysMbOk);
}

bool game_InGameFolder() {
    std::FILE* f = std::fopen(kEarlyErrFile, "r");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

void game_ShowNotInGameFolder() {
    char folder[512];
    // getcwd fails when the path does not fit in 512 bytes; the box then shows general words in
    // its place.
    if (getcwd(folder, sizeof folder) == nullptr) std::snprintf(folder, sizeof folder, "the working folder");
    char text[kEarlyErrLineSize];
    std::snprintf(
        text, sizeof text,
        "Error: Unable to open EARLYERR.TXT in %s\n"
        "kestrel runs in its game folder (build/game/): start it there, or start it with scripts/run.",
        folder);
    sys_MessageBox(nullptr, text, "", kSysMbOk);
}

void game_FatalError(const char* text) { fatal_Box(text); }
void game_ProgramErrorMixer(const char* text) { fatal_Box(text); }

void game_MessageBox(const char* caption, const char* text) {
    sys_MessageBox(SysMgr.hWnd, text != nullptr ? text : "NULL", caption != nullptr ? caption : "NULL",
                   kSysMbOk);
}

// Once 64 errors are stored, further ones are dropped. The source pointer is kept as it is, so its
// text must outlive the record; detail is copied, and null becomes empty.
void game_AddCriticalError(uint32_t kind, const char* source, const char* detail) {
    if (game_Shell.criticalErrorCount >= kGameMaxCriticalErrors) return;
    CriticalError& e = game_Shell.criticalErrors[game_Shell.criticalErrorCount++];
    e.kind = kind;
    e.source = source;
    std::snprintf(e.detail, sizeof e.detail, "%s", detail != nullptr ? detail : "");
}

int32_t game_CountCriticalErrors() { return game_Shell.criticalErrorCount; }

const char* game_FormatCriticalError(int32_t index) {
    // One buffer serves every call, so a returned text lasts only until the next call.
    static char text[1024];
    if (index < 0 || index >= game_Shell.criticalErrorCount) return nullptr;
    const CriticalError& e = game_Shell.criticalErrors[index];
    const char* source = e.source != nullptr ? e.source : "";
    // A source "pack" with kind 2 gives "pack: Critical file not found"; a detail "a.dat" adds " -
    // 'a.dat'".
    if (e.detail[0] == '\0') {
        std::snprintf(text, sizeof text, "%s: %s", source, criticalKind_Text(e.kind));
    } else {
        std::snprintf(text, sizeof text, "%s: %s - '%s'", source, criticalKind_Text(e.kind), e.detail);
    }
    return text;
}
