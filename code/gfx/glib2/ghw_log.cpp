// The device log "ghw.txt": emptied by the first write of the process, which
// also writes its head (time, version, system and machine report); opened
// and closed around every write after that.
#include <strings.h>
#include <time.h>

#include <cstdarg>
#include <cstdio>

#include "gfx/glib2/ghw_local.h"
#include "runtime/file.h"

namespace {

// Sends text to the device log through WriteLog, which Log and ghw_Logf both end in. Two marker
// texts are replaced on the way, one by the device's GUID and one by a separator line. The flag
// logHeadWritten in ghw_Module decides between starting the file anew and appending, so clearing
// that record starts a fresh log.
constexpr const char* kLogFile = "ghw.txt";
constexpr const char* kSeparator = "----------------------------------------------------------------\n";

// The names carry their own line end, since head_Write prints them with fputs. Version 0, which
// Init sets, gives OS_Other.
const char* os_Name(int32_t version) {
    switch (version) {
        case 1:
            return "Windows95\n";
        case 2:
            return "Windows98\n";
        case 3:
            return "WindowsNT\n";
        case 4:
            return "Windows2000\n";
        case 5:
            return "WindowsXP\n";
        default:
            return "OS_Other\n";
    }
}

void head_Write(std::FILE* f) {
    const time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    std::fputs(kSeparator, f);
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    std::fprintf(f, "GHW.TXT - LOG FILE - %i/%i/%i, %i:%02i:%02i\n", t.tm_mon + 1, t.tm_mday,
                 t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    std::fputs(kSeparator, f);
    std::fputs("GLib2 Release Version\n", f);
    std::fputs(kSeparator, f);
    std::fputs("OS:        ", f);
    std::fputs(os_Name(ghw_Object.m_OsVersion), f);
    Ghw::LogSystemInfo(f);
    std::fputs(kSeparator, f);
}

}  // namespace

// The full text is 42 characters, so 43 bytes are needed; a smaller buffer gets it cut.
void ghw_FormatGuid(const gfx8::Guid& g, char* out, uint32_t size) {
    std::snprintf(out, size, "%08X-%04X-%04X-%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
}

namespace Ghw {

int32_t WriteLog(const char* text) {
    if (text == nullptr) return 0;
    const bool first = ghw_Module.logHeadWritten == 0;
    std::FILE* f = std::fopen(kLogFile, first ? "w+" : "a");
    if (f == nullptr) {
        file_ReportUnwritable(kLogFile);
        return 0;
    }
    if (first) {
        // Set only once the file is open: if the first open fails, the next write tries again to
        // empty the file and write the head.
        ghw_Module.logHeadWritten = 1;
        head_Write(f);
    }
    // The whole text must be the marker, in either case; with a line end added it would be written
    // as plain text.
    if (strcasecmp(text, "<GUID>") == 0) {
        char guid[64];
        ghw_FormatGuid(ghw_Object.m_DeviceGuid, guid, sizeof guid);
        std::fprintf(f, "GUID:       %s\n", guid);
    } else if (strcasecmp(text, "<BREAK>") == 0) {
        std::fputs(kSeparator, f);
    } else {
        std::fputs(text, f);
    }
    std::fclose(f);
    return 0;
}

int32_t Log(const char* text) { return WriteLog(text); }

}  // namespace Ghw

// Lines are cut at 511 characters, losing their line end if it lies beyond.
void ghw_Logf(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Ghw::WriteLog(line);
}
