// The file manager: the search order over the disk and the mounted packs,
// whole-file loads, the current file and the load log.
#include "runtime/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/file_local.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "runtime/sys.h"

// Holds the descriptor of a loose file, or the pack's own handle while a pack entry is current;
// g_file.where tells which.
int32_t file_CurrentHandle = -1;
int32_t file_LooseFirst = 0;
int32_t file_ShowErrorBoxes = 0;
// Slots may be null and are searched from 0 up. Change them through file_SetPackSlot, which keeps
// file_PackCount in step; locate skips the packs altogether when the count is 0.
PffArchive* file_PackSlots[kFilePackSlots];
int32_t file_PackCount = 0;
int32_t file_LoadLogOn = 0;

namespace {

const char* const kLoadLogName = "_filelog.txt";

enum class Where { None, Loose, Pack };

// Process lifetime, cleared with the handles by file_ResetHandles: what the
// current file is.
struct {
    Where where = Where::None;
    PffArchive* pack = nullptr;  // the pack of the current entry
} g_file;

constexpr int kReportedMax = 8;

// Process lifetime: the load log's first use deletes last run's log; the
// logs already reported as unwritable.
struct {
    bool firstUse = true;
    char reported[kReportedMax][32] = {};
    int reportedCount = 0;
} g_fileLog;

void cannotOpen(const char* name, const char* operation) {
    if (!file_ShowErrorBoxes) return;
    char text[512];
    std::snprintf(text, sizeof text, "Cannot open file %s", name ? name : "");
    sys_MessageBox(SysMgr.hWnd, text, operation, kSysMbOk);
}

// A loose file that is replaced by another is closed: nothing can reach it.
void setCurrentLoose(int fd) {
    // Only a loose file's descriptor is closed. For a pack entry the handle belongs to the pack,
    // which still needs it for its other entries.
    if (g_file.where == Where::Loose && file_CurrentHandle >= 0 && file_CurrentHandle != fd)
        close(file_CurrentHandle);
    file_CurrentHandle = fd;
    g_file.where = Where::Loose;
    g_file.pack = nullptr;
}

void clearCurrent() {
    file_CurrentHandle = -1;
    g_file.where = Where::None;
    g_file.pack = nullptr;
}

PffArchive* packHolding(const char* name) {
    // The first slot that holds the name wins, so a pack in a lower slot hides the same name in a
    // higher one.
    for (PffArchive* pack : file_PackSlots)
        if (pack && pff_Exists(name, pack)) return pack;
    return nullptr;
}

// Where a name is found: an open loose file, or the pack that holds it.
struct Found {
    int fd = -1;
    PffArchive* pack = nullptr;
    bool any() const { return fd >= 0 || pack; }
};

// With packs mounted and file_LooseFirst at 0, the disk is not searched at all; with
// file_LooseFirst set, it comes before the packs; with no packs, it is the only place. At most one
// of fd and pack is set. An fd in the result is open, and the caller must close it or make it the
// current file.
Found locate(const char* name) {
    Found f;
    if (file_LooseFirst || file_PackCount == 0) f.fd = file_OpenLooseRead(name);
    if (f.fd < 0 && file_PackCount > 0) f.pack = packHolding(name);
    return f;
}

// Size of an open loose file; -1 past what the results can hold.
int64_t looseSize(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size > INT32_MAX) return -1;
    return st.st_size;
}

// write may take only part of the data or be interrupted by a signal, so the loop goes on from
// where it stopped. A result below count means that an error ended it.
uint32_t writeAll(int fd, const void* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = write(fd, static_cast<const uint8_t*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t readAll(int fd, void* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, static_cast<uint8_t*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // 0 is the end of the file, so a short count is normal here and the caller has to compare
        // it.
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

}  // namespace

// pread takes its own offset and leaves the descriptor's position alone, so this does not disturb
// whoever reads the same handle in sequence.
uint32_t file_ReadAt(int fd, void* buffer, uint32_t count, int64_t offset) {
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, static_cast<uint8_t*>(buffer) + done, count - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

void file_SetCurrentPackEntry(PffArchive* pack) {
    // Called only for its closing of a loose file that is still current; the lines below then
    // replace what it sets.
    setCurrentLoose(-1);
    file_CurrentHandle = pack->handle;
    g_file.where = Where::Pack;
    g_file.pack = pack;
}

// Forgets the current file without closing it, so the descriptor stays open for whoever else holds
// it.
void file_DetachCurrent() { clearCurrent(); }

// Clears every slot the pack stands in, since nothing keeps it from standing in several. The
// current entry goes too, or the next file_Read would go to a pack that is no longer there.
void file_ForgetPack(PffArchive* pack) {
    for (int32_t slot = 0; slot < kFilePackSlots; ++slot)
        if (file_PackSlots[slot] == pack) file_SetPackSlot(slot, nullptr);
    if (g_file.pack == pack) clearCurrent();
}

int32_t file_ResetHandles() {
    clearCurrent();
    file_LooseFirst = 0;
    file_ShowErrorBoxes = 0;
    for (PffArchive*& slot : file_PackSlots) slot = nullptr;
    file_PackCount = 0;
    file_ForgetFolders();
    return 0;
}

void file_ResetLoadLog() {
    file_LoadLogOn = 0;
    g_fileLog = {};
}

void file_SetPackSlot(int32_t slot, PffArchive* pack) {
    if (slot < 0 || slot >= kFilePackSlots) return;
    file_PackSlots[slot] = pack;
    // Counting afresh stays right whether a pack is added, replaced, removed or set twice. The
    // pack that was in the slot is neither closed nor freed.
    file_PackCount = 0;
    for (PffArchive* p : file_PackSlots)
        if (p) ++file_PackCount;
}

PffArchive* file_GetPackSlot(int32_t slot) {
    if (slot < 0 || slot >= kFilePackSlots) return nullptr;
    return file_PackSlots[slot];
}

// Returns the old setting so that a caller can change the order for a few loads and put it back.
int32_t file_SetLooseFirst(int32_t flag) {
    const int32_t previous = file_LooseFirst;
    file_LooseFirst = flag;
    return previous;
}

void file_EnableLoadLog(int32_t flag) { file_LoadLogOn = flag; }

int32_t file_Exists(const char* name) {
    const Found f = locate(name);
    // The search has opened a loose file to find it, so even a plain question must close it.
    if (f.fd >= 0) close(f.fd);
    return f.any() ? 1 : 0;
}

int32_t file_ExistsOnDisk(const char* name) {
    const int fd = file_OpenLooseRead(name);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

// -1 stands both for a missing file and for a loose one above INT32_MAX bytes; only the missing
// one can raise the error box.
int32_t file_FileSizeEx(const char* name) {
    const Found f = locate(name);
    if (f.pack) return pff_FileSize(name, f.pack);
    if (f.fd < 0) {
        cannotOpen(name, "file_FileSizeEx");
        return -1;
    }
    file_LogLoad(name, 0);
    const int64_t size = looseSize(f.fd);
    close(f.fd);
    return static_cast<int32_t>(size);
}

// The block of a loose file comes from mem_GetMemEx, and the caller frees it with mem_FreeMem.
// Null means that the file is missing or too large, that there is no memory, or that fewer bytes
// were read than the size promised.
void* file_LoadFileEx(const char* name) {
    const Found f = locate(name);
    if (f.pack) return pff_LoadFile(name, f.pack);
    if (f.fd < 0) {
        cannotOpen(name, "file_LoadFileEx");
        return nullptr;
    }
    file_LogLoad(name, 0);
    const int64_t size = looseSize(f.fd);
    void* block = size < 0 ? nullptr : mem_GetMemEx(static_cast<uint32_t>(size), 4, 0, "LOADED FILE");
    if (block && file_ReadAt(f.fd, block, static_cast<uint32_t>(size), 0) != size) {
        mem_FreeMem(block);  // the file shrank while it was read
        block = nullptr;
    }
    close(f.fd);
    return block;
}

// For a loose file the result is the whole size, not the part loaded: a capacity of 100 and a file
// of 250 bytes fill 100 and return 250, which shows the caller that the rest was cut. A negative
// capacity sets no limit, and a null buffer only asks for the size.
int32_t file_RawLoaderEx(const char* name, void* buffer, int32_t capacity) {
    const Found f = locate(name);
    if (f.pack) return pff_RawLoad(name, buffer, f.pack, capacity);
    if (f.fd < 0) {
        cannotOpen(name, "file_RawLoaderEx");
        return -1;
    }
    file_LogLoad(name, 0);
    const int64_t size = looseSize(f.fd);
    const int64_t wanted = capacity >= 0 && size > capacity ? capacity : size;
    if (buffer && wanted > 0) file_ReadAt(f.fd, buffer, static_cast<uint32_t>(wanted), 0);
    close(f.fd);
    return static_cast<int32_t>(size);
}

int32_t file_RawLoadBlockEx(const char* name, void* buffer, int32_t offset, int32_t length) {
    const Found f = locate(name);
    if (f.pack) {
        // Negative values have to be turned away before the casts, where -1 would become
        // 4294967295.
        if (offset < 0 || length < 0) return 0;
        return pff_RawLoadBlock(name, buffer, static_cast<uint32_t>(offset), static_cast<uint32_t>(length),
                                f.pack);
    }
    if (f.fd < 0) {
        cannotOpen(name, "file_RawLoadBlockEx");
        return -1;
    }
    file_LogLoad(name, 0);
    uint32_t read = 0;
    if (buffer && offset >= 0 && length > 0)
        read = file_ReadAt(f.fd, buffer, static_cast<uint32_t>(length), offset);
    close(f.fd);
    return static_cast<int32_t>(read);
}

// The result is 1 for a pack entry and a descriptor for a loose file, so it tells only success or
// -1. Read through file_Read, which picks the right source.
int32_t file_OpenEx(const char* name) {
    const Found f = locate(name);
    if (f.pack) return pff_OpenEntry(name, f.pack) ? 1 : -1;
    if (f.fd < 0) {
        cannotOpen(name, "file_OpenEx");
        return -1;
    }
    file_LogLoad(name, 0);
    setCurrentLoose(f.fd);
    return f.fd;
}

int32_t file_OpenLoose(const char* name) {
    const int fd = file_OpenLooseRead(name);
    if (fd < 0) return -1;
    file_LogLoad(name, 0);
    setCurrentLoose(fd);
    return fd;
}

uint32_t file_Read(void* buffer, uint32_t count) {
    if (!buffer) return 0;
    if (g_file.where == Where::Pack) return pff_Read(buffer, count, g_file.pack);
    if (g_file.where == Where::Loose) return readAll(file_CurrentHandle, buffer, count);
    return 0;
}

int32_t file_Seek(int32_t offset, int32_t origin) {
    if (g_file.where == Where::Pack) return static_cast<int32_t>(pff_Seek(offset, origin, g_file.pack));
    if (g_file.where == Where::Loose) return file_SeekRaw(offset, origin);
    return -1;
}

int32_t file_Close() {
    // The entry is only forgotten; its handle is the pack's and stays open.
    if (g_file.where == Where::Pack) {
        clearCurrent();
        return 0;
    }
    if (g_file.where == Where::None) return -1;
    return file_Close0();
}

int32_t file_Create(const char* name) {
    const int fd = file_CreateLooseFile(name);
    if (fd < 0) {
        cannotOpen(name, "file_Create");
        return -1;
    }
    setCurrentLoose(fd);
    return fd;
}

uint32_t file_WriteRaw(const void* buffer, uint32_t count) {
    if (!buffer || file_CurrentHandle < 0) return 0;
    return writeAll(file_CurrentHandle, buffer, count);
}

uint32_t file_ReadRaw(void* buffer, uint32_t count) {
    if (!buffer || file_CurrentHandle < 0) return 0;
    return readAll(file_CurrentHandle, buffer, count);
}

int32_t file_SeekRaw(int32_t offset, int32_t origin) {
    // origin is checked before it serves as an index: 0 is the start, 1 the current position and 2
    // the end.
    if (origin < 0 || origin > 2 || file_CurrentHandle < 0) return -1;
    const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t at = lseek(file_CurrentHandle, offset, whence[origin]);
    if (at < 0 || at > INT32_MAX) return -1;
    return static_cast<int32_t>(at);
}

int32_t file_Close0() {
    const int fd = file_CurrentHandle;
    // The handle is forgotten before it is closed, so a failing close cannot leave a dead
    // descriptor as the current file.
    clearCurrent();
    if (fd < 0) return -1;
    return close(fd) == 0 ? 0 : -1;
}

void file_LogLoad(const char* name, int32_t fromPack) {
    if (!file_LoadLogOn) return;
    if (g_fileLog.firstUse) {
        unlink(kLoadLogName);
        g_fileLog.firstUse = false;
    }
    const int fd = open(kLoadLogName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        file_ReportUnwritable(kLoadLogName);
        return;
    }
    char line[512];
    int n = std::snprintf(line, sizeof line, fromPack ? "PFF LOADED FILE: %s\n" : "LOADED FILE: %s\n",
                          name ? name : "");
    if (n < 0) n = 0;
    // snprintf returns the length the whole text needs, not what fitted. For a line of 600
    // characters, n becomes 511 and the line end goes to index 510, over the last character kept.
    if (static_cast<size_t>(n) >= sizeof line) {  // a long name is cut, the line still ends
        n = sizeof line - 1;
        line[n - 1] = '\n';
    }
    writeAll(fd, line, static_cast<uint32_t>(n));
    close(fd);
}

void file_ReportUnwritable(const char* name) {
    // Saved first, because the calls below can change errno. For the same reason a caller must
    // come here straight after the failed open.
    const int why = errno;
    if (name == nullptr) name = "";
    for (int i = 0; i < g_fileLog.reportedCount; ++i)
        if (std::strcmp(g_fileLog.reported[i], name) == 0) return;
    if (g_fileLog.reportedCount < kReportedMax)
        std::snprintf(g_fileLog.reported[g_fileLog.reportedCount++], sizeof g_fileLog.reported[0], "%s",
                      name);
    char folder[512];
    if (getcwd(folder, sizeof folder) == nullptr) std::snprintf(folder, sizeof folder, "the game folder");
    std::fprintf(stderr, "kestrel: cannot write %s in %s: %s\n", name, folder, std::strerror(why));
}
