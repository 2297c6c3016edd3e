// The library's start, its trace and log, and the words the game sets.
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frontend/menulib/menulib.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"

namespace {

// Starts the library and carries its messages. mnu_Init writes a fresh log header, fetches the
// graphics interface, derives the scales between the 800 by 600 menu space and the screen, and
// ends with empty lists, so it has to run before a menu is loaded. mnu_Trace formats a message and
// hands it to errlog, not to the log file. The setters at the end only store into mnu_Lib.
constexpr const char* kMenuLogFile = "mnulib.log";

// The log holds its header alone; the messages go to the trace.
void mnu_OpenLog() {
    std::remove(kMenuLogFile);
    std::FILE* f = std::fopen(kMenuLogFile, "a");
    if (f == nullptr) {
        file_ReportUnwritable(kMenuLogFile);
        return;
    }
    const time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    std::fprintf(f, "\n mnulib.log for %s (%s) on %u/%u/%u \n\n", SysMgr.titleText ? SysMgr.titleText : "",
                 SysMgr.versionText ? SysMgr.versionText : "", static_cast<unsigned>(utc.tm_mon + 1),
                 static_cast<unsigned>(utc.tm_mday), static_cast<unsigned>(utc.tm_year + 1900));
    std::fclose(f);
}

}  // namespace

void mnu_Trace(const char* format, ...) {
    if (!errlog_On) return;
    // A longer message is cut to 511 characters and still ends in a null.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The log ends each entry with its own date and line feed.
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
    errlog_Write(text);
}

int32_t mnu_Init(int32_t width, int32_t height) {
    mnu_OpenLog();
    MenuLibrary& lib = mnu_Lib;
    Ghw::GetInterface(&lib.gfx, kGhwInterfaceVersion);
    mnu_FrameCount = 0;
    lib.screenWidth = width;
    lib.screenHeight = height;
    lib.toScreenX = static_cast<float>(width) / 800.0f;
    lib.toScreenY = static_cast<float>(height) / 600.0f;
    // A width of 0 or less gives 0 instead of a division by zero. At 1600 wide toScreenX is 2.0
    // and toMenuX 0.5.
    lib.toMenuX = width > 0 ? 800.0f / static_cast<float>(width) : 0.0f;
    lib.toMenuY = height > 0 ? 600.0f / static_cast<float>(height) : 0.0f;
    lib.caps = CapsSummary{};
    if (lib.gfx.GetCaps != nullptr) lib.gfx.GetCaps(&lib.caps);
    uint32_t words[sizeof(CapsSummary) / 4];
    std::memcpy(words, &lib.caps, sizeof words);
    // The seventh word is read by position, so a change to the layout of CapsSummary changes what
    // arrives here.
    lib.halveColours = words[6];
    sys_CenterCursor();
    // Empties the lists without freeing anything they point to.
    mnu_Lists = MenuLists{};
    return 1;
}

void mnu_SetSoundHook(MenuSoundHook hook) { mnu_Lib.soundHook = hook; }

void mnu_SetKeyboardMode(int32_t value) { mnu_Lib.captureKeys = value; }

void mnu_SetKeyboardModes(int32_t value) {
    mnu_Lib.captureMouse = value;
    mnu_Lib.captureKeys = value;
}
