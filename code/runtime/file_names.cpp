// Loose names. The exact name is tried first; when it is missing, each part
// is looked up ignoring case in a cached listing of its folder. A listing is
// read once and read again only when a part is missing from it and the
// folder has changed since, so a hit costs no extra call. Folder times only
// move in coarse steps, so a listing read within a second of the folder's
// last change is read again on every miss until the folder has settled.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/ascii.h"
#include "runtime/file_local.h"

namespace {

constexpr size_t kMaxNameLength = 4095;
constexpr size_t kMaxFolders = 256;  // past this the cache starts again empty

struct Folder {
    timespec changed{};
    bool unsettled = true;
    // Lower-cased name to the names on disk, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
};

// Process lifetime; dropped by file_ForgetFolders.
struct {
    std::unordered_map<std::string, Folder> folders;  // by the folder's path as found
} g_names;

std::string folded(const std::string& s) {
    std::string f = s;
    for (char& c : f) c = ascii_Lower(c);
    return f;
}

const char* onDisk(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

bool changedAt(const std::string& folder, timespec* when) {
    struct stat st;
    if (stat(onDisk(folder), &st) != 0) return false;
    *when = st.st_mtim;
    return true;
}

const Folder* readFolder(const std::string& folder) {
    g_names.folders.erase(folder);
    DIR* d = opendir(onDisk(folder));
    if (!d) return nullptr;
    Folder f;
    struct stat st;
    timespec now{};
    if (fstat(dirfd(d), &st) == 0 && clock_gettime(CLOCK_REALTIME, &now) == 0) {
        f.changed = st.st_mtim;
        f.unsettled = now.tv_sec - st.st_mtim.tv_sec <= 1;
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        f.byFolded[folded(name)].push_back(name);
    }
    closedir(d);
    for (auto& [key, names] : f.byFolded) std::sort(names.begin(), names.end());
    if (g_names.folders.size() >= kMaxFolders) g_names.folders.clear();
    return &g_names.folders.emplace(folder, std::move(f)).first->second;
}

// The names on disk that a part can stand for: the exact name first, then
// the others that match ignoring case, in byte order.
std::vector<std::string> candidates(const Folder& f, const std::string& part) {
    auto it = f.byFolded.find(folded(part));
    if (it == f.byFolded.end()) return {};
    std::vector<std::string> c = it->second;
    auto exact = std::find(c.begin(), c.end(), part);
    if (exact != c.end()) std::rotate(c.begin(), exact, exact + 1);
    return c;
}

// A cached listing that may lack names: the folder changed since, or it
// was read too soon after a change to tell.
bool stale(const std::string& folder) {
    auto it = g_names.folders.find(folder);
    if (it == g_names.folders.end()) return true;
    timespec now;
    if (!changedAt(folder, &now)) return false;
    const Folder& f = it->second;
    return f.unsettled || now.tv_sec != f.changed.tv_sec || now.tv_nsec != f.changed.tv_nsec;
}

// "\\" to "/"; absolute names, ".." parts and empty names are refused.
bool normalise(const char* name, std::string* out) {
    if (!name || !*name) return false;
    const size_t length = std::strlen(name);
    if (length > kMaxNameLength) return false;
    out->assign(name, length);
    std::replace(out->begin(), out->end(), '\\', '/');
    if ((*out)[0] == '/') return false;
    size_t start = 0;
    while (start <= out->size()) {
        size_t end = out->find('/', start);
        if (end == std::string::npos) end = out->size();
        if (out->compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The path of every part as found on disk, trying each folder that matches
// a part until the rest is found in one. With allowNew the last part may be
// missing and is kept as given (a file about to be created).
bool resolveFrom(const std::string& folder, const std::vector<std::string>& parts, size_t i, bool allowNew,
                 std::string* out) {
    if (i == parts.size()) {
        *out = folder;
        return true;
    }
    auto tryPart = [&](const std::string& part) {
        return resolveFrom(folder.empty() ? part : folder + "/" + part, parts, i + 1, allowNew, out);
    };
    auto it = g_names.folders.find(folder);
    const bool cached = it != g_names.folders.end();
    const Folder* f = cached ? &it->second : readFolder(folder);
    if (!f) return false;
    const std::vector<std::string> tried = candidates(*f, parts[i]);
    for (const std::string& part : tried)
        if (tryPart(part)) return true;
    if (cached && stale(folder)) {
        f = readFolder(folder);
        if (!f) return false;
        for (const std::string& part : candidates(*f, parts[i]))
            if (std::find(tried.begin(), tried.end(), part) == tried.end() && tryPart(part)) return true;
    }
    return allowNew && i + 1 == parts.size() && tried.empty() && tryPart(parts[i]);
}

bool resolve(const std::string& path, bool allowNew, std::string* out) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return !parts.empty() && resolveFrom("", parts, 0, allowNew, out);
}

// Opened without waiting (a pipe never blocks the game), kept only when it
// is a regular file.
int openRegular(const char* path, int flags) {
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

int nothingFits() {
    errno = ENOENT;
    return -1;
}

int openByName(const char* name, int flags, bool allowNew) {
    std::string path;
    if (!normalise(name, &path)) return nothingFits();
    if (!allowNew) {
        const int fd = openRegular(path.c_str(), flags);
        if (fd >= 0 || !missing(errno)) return fd;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string found;
        if (!resolve(path, allowNew, &found)) return nothingFits();
        const int fd = openRegular(found.c_str(), flags);
        if (fd >= 0 || !missing(errno)) return fd;
        g_names.folders.clear();  // a listing was out of date
    }
    return nothingFits();
}

}  // namespace

int file_OpenLooseRead(const char* name) { return openByName(name, O_RDONLY, false); }

int file_CreateLooseFile(const char* name) { return openByName(name, O_WRONLY | O_CREAT | O_TRUNC, true); }

void file_ForgetFolders() { g_names.folders.clear(); }

bool file_ResolveLooseName(const char* name, char* path, size_t size) {
    std::string wanted;
    if (size == 0 || !normalise(name, &wanted)) return false;
    std::string found;
    struct stat st;
    if (stat(wanted.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        found = wanted;
    } else if (!resolve(wanted, false, &found)) {
        g_names.folders.clear();  // a listing may be out of date
        if (!resolve(wanted, false, &found)) return false;
    }
    // Only a regular file is a loose file.
    if (found.size() >= size || stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::memcpy(path, found.c_str(), found.size() + 1);
    return true;
}
