#include "platform/shm/plat_shm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fault/plat_fault.h"

namespace {

// Owner-only: another local user can neither read nor change what we publish.
constexpr mode_t kShmMode = S_IRUSR | S_IWUSR;
// The name can be removed, or made anew, between our open and our lock by
// the copy that owned it as it closes; each time we open it again.
constexpr int kOpenAttempts = 3;

// Opens the block, made here when created ends up true. Never truncates:
// the block may be another copy's.
int shm_OpenOwn(const char* name, bool* created) {
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kShmMode);
    *created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = shm_open(name, O_RDWR | O_CLOEXEC, 0);
    return fd;
}

bool shm_IsOwnUsers(int fd, struct stat* st) {
    return fstat(fd, st) == 0 && S_ISREG(st->st_mode) && st->st_uid == geteuid();
}

// The name still leads to the block we locked.
bool shm_NameIsStill(const char* path, const struct stat& locked) {
    struct stat st {};
    return stat(path, &st) == 0 && st.st_dev == locked.st_dev && st.st_ino == locked.st_ino;
}

// Only once the lock is ours.
bool shm_Fit(int fd, const struct stat& st, uint32_t size) {
    if ((st.st_mode & 0777) != kShmMode && fchmod(fd, kShmMode) != 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
    struct stat sized {};
    return fstat(fd, &sized) == 0 && sized.st_size == static_cast<off_t>(size);
}

void shm_Clear(PlatShm* shm) { *shm = PlatShm{nullptr, -1, 0, 0, {}, {}}; }

// One open of the name: 0 with the block locked and mapped, PLATSHM_HELD,
// -1, or 2 when the name moved before the lock and is worth opening again.
constexpr int kNameMoved = 2;
int shm_TryOwn(PlatShm* shm, uint32_t size) {
    bool created = false;
    const int fd = shm_OpenOwn(shm->name, &created);
    if (fd < 0) return -1;
    struct stat st {};
    if (!shm_IsOwnUsers(fd, &st)) {
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int lockError = errno;
        close(fd);
        return lockError == EWOULDBLOCK ? PLATSHM_HELD : -1;
    }
    if (!shm_NameIsStill(shm->path, st)) {
        close(fd);
        return kNameMoved;
    }
    void* view = MAP_FAILED;
    if (shm_Fit(fd, st, size)) view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        if (created) shm_unlink(shm->name);
        close(fd);
        return -1;
    }
    shm->view = static_cast<uint8_t*>(view);
    shm->fd = fd;
    shm->size = size;
    shm->ownerPid = static_cast<int32_t>(getpid());
    return 0;
}

}  // namespace

int plat_ShmCreate(PlatShm* shm, const char* name, uint32_t size) {
    shm_Clear(shm);
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr || size == 0) return -1;
    const int n = std::snprintf(shm->name, sizeof(shm->name), "/%s", name);
    const int p = std::snprintf(shm->path, sizeof(shm->path), "%s/%s", PLATSHM_DIRECTORY, name);
    if (n < 0 || n >= static_cast<int>(sizeof(shm->name)) || p < 0 ||
        p >= static_cast<int>(sizeof(shm->path))) {
        shm_Clear(shm);
        return -1;
    }
    int result = kNameMoved;
    for (int attempt = 0; attempt < kOpenAttempts && result == kNameMoved; ++attempt)
        result = shm_TryOwn(shm, size);
    if (result != 0) {
        shm_Clear(shm);
        return result == PLATSHM_HELD ? PLATSHM_HELD : -1;
    }
    // Tidiness only: a block left by a fault would be taken over anyway.
    plat_RemoveOnFault(shm->path);
    return 0;
}

void plat_ShmRemoveName(PlatShm* shm) {
    if (shm->view == nullptr || shm->ownerPid != static_cast<int32_t>(getpid())) return;
    plat_KeepOnFault(shm->path);
    shm_unlink(shm->name);
    shm->ownerPid = 0;
}

void plat_ShmClose(PlatShm* shm) {
    if (shm->view == nullptr) return;
    plat_ShmRemoveName(shm);
    munmap(shm->view, shm->size);
    close(shm->fd);
    shm_Clear(shm);
}
