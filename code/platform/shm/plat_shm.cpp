#include "platform/shm/plat_shm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Owner-only: another local user can neither read nor change what we publish.
constexpr mode_t kShmMode = S_IRUSR | S_IWUSR;

// Opens the block, made here when created ends up true.
int shm_OpenOwn(const char* name, bool* created) {
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kShmMode);
    *created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = shm_open(name, O_RDWR | O_CLOEXEC, 0);
    return fd;
}

bool shm_Fit(int fd, uint32_t size) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != kShmMode && fchmod(fd, kShmMode) != 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
    return fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(size);
}

}  // namespace

int plat_ShmCreate(PlatShm* shm, const char* name, uint32_t size) {
    *shm = PlatShm{nullptr, -1, 0, {}};
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr || size == 0) return -1;
    const int n = std::snprintf(shm->name, sizeof(shm->name), "/%s", name);
    if (n < 0 || n >= static_cast<int>(sizeof(shm->name))) {
        shm->name[0] = '\0';
        return -1;
    }
    bool created = false;
    const int fd = shm_OpenOwn(shm->name, &created);
    if (fd < 0) return -1;
    void* view = MAP_FAILED;
    if (shm_Fit(fd, size)) view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        if (created) shm_unlink(shm->name);
        shm->name[0] = '\0';
        return -1;
    }
    shm->view = static_cast<uint8_t*>(view);
    shm->fd = fd;
    shm->size = size;
    return 0;
}

void plat_ShmClose(PlatShm* shm) {
    if (shm->view == nullptr) return;
    munmap(shm->view, shm->size);
    close(shm->fd);
    shm_unlink(shm->name);
    *shm = PlatShm{nullptr, -1, 0, {}};
}
