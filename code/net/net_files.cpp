// The host's log and list files, by the loose-name rules of the game folder:
// a name from outside never leaves it.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "net/net_msg.h"
#include "runtime/file.h"

namespace {

// The name with "/" for "\\", or false for an absolute name or a ".." part.
bool safeName(const char* name, std::string* out) {
    if (!name || !*name) return false;
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s[0] == '/') return false;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string::npos) end = s.size();
        // Only a whole part counts: "logs\..\x" is refused here, while "a..b" passes.
        if (s.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *out = s;
    return true;
}

// An existing loose file by the name rules, else a new one of that name.
int openForAppend(const char* name, int flags) {
    char found[1024];
    std::string path;
    // A file that resolves is opened under the resolved name; safeName judges only a name that did
    // not resolve and may be created.
    if (file_ResolveLooseName(name, found, sizeof found))
        path = found;
    else if (!safeName(name, &path))
        return -1;
    int fd;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no peer; the fstat below then
    // refuses whatever is not a regular file.
    do fd = open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const char* bytes, size_t count) {
    // A short write goes on from where it stopped and an interrupted one is repeated; any other
    // error drops the rest, and the caller is not told.
    while (count) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace

void net_AppendLogLine(const char* path, const char* text) {
    const int fd = openForAppend(path, O_WRONLY);
    if (fd < 0) return;
    // Exclusive: a file another writer holds loses the line.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || lseek(fd, 0, SEEK_END) < 0) {
        close(fd);
        return;
    }
    char line[kNetLogLineSize];
    const int n = std::snprintf(line, sizeof line - 2, "%s", text ? text : "");
    // snprintf answers the uncut length, so it is capped to leave room for CR LF: a text of 3,000
    // characters gives 2,045 here and a line of 2,047 bytes.
    size_t length = n < 0 ? 0 : static_cast<size_t>(n) < sizeof line - 3 ? static_cast<size_t>(n) : sizeof line - 3;
    // Done before the CR LF goes on, so one call adds exactly one line.
    for (size_t i = 0; i < length; ++i)
        if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
    line[length++] = '\r';
    line[length++] = '\n';
    writeAll(fd, line, length);
    // Closing the descriptor also gives up the flock.
    close(fd);
}

int32_t que_OpenTextFile(const char* path, int32_t* handle, int32_t mode) {
    // Set before the checks, so every failure leaves the caller with -1, which the two functions
    // below ignore.
    if (handle) *handle = -1;
    if (!path || !handle || (mode != 1 && mode != 2)) return -1;
    const int fd = openForAppend(path, mode == 1 ? O_RDONLY : O_WRONLY);
    if (fd < 0) return -1;
    // The position is set once, here; later writes follow on from it.
    if (mode == 2 && lseek(fd, 0, SEEK_END) < 0) {
        close(fd);
        return -1;
    }
    *handle = fd;
    return 0;
}

void que_WriteLine(int32_t handle, const char* text) {
    if (handle < 0) return;
    const char* t = text ? text : "";
    writeAll(handle, t, std::strlen(t));
    writeAll(handle, "\r\n", 2);
}

void que_CloseFile(int32_t handle) {
    if (handle >= 0) close(handle);
}

int32_t file_IsSingleFile(const char* path) {
    std::string name;
    if (!safeName(path, &name)) return 0;
    const size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? name : name.substr(slash + 1);
    if (pattern.empty()) return 0;
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return 0;
    int32_t matches = 0;
    std::string only;
    while (dirent* e = readdir(dir)) {
        // A pattern such as "*" would match these two and spoil the count.
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0) continue;
        // A second match settles the answer. Case is ignored, so "A.txt" and "a.txt" in one folder
        // count as two.
        if (++matches > 1) break;
        only = folder + "/" + e->d_name;
    }
    closedir(dir);
    struct stat st;
    // stat follows a symbolic link, so a link to a folder gives 0.
    return matches == 1 && stat(only.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 1 : 0;
}
