// Another program reading the published force-feedback block: it maps the
// block by its system name and prints each field as "name value", read byte
// by byte, little-endian, at the block's offsets. Exit 0 when it could read.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

uint32_t u32At(const uint8_t* b, int offset) {
    return static_cast<uint32_t>(b[offset]) | static_cast<uint32_t>(b[offset + 1]) << 8 |
           static_cast<uint32_t>(b[offset + 2]) << 16 | static_cast<uint32_t>(b[offset + 3]) << 24;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int fd = shm_open(argv[1], O_RDONLY, 0);
    if (fd < 0) return 3;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size != 44) return 4;
    void* view = mmap(nullptr, 44, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return 5;
    const auto* b = static_cast<const uint8_t*>(view);
    const struct {
        const char* name;
        int offset;
    } words[] = {{"reserved0", 0},    {"roll", 4},      {"pitch", 8},  {"yaw", 12},
                 {"hitStrength", 16}, {"hitAngle", 20}, {"speed", 24}, {"rotorLevel", 28}};
    for (const auto& w : words) std::printf("%s %u\n", w.name, u32At(b, w.offset));
    const char* bytes[] = {"hitTimer",   "systemTimer", "flareTimer", "fireTimerA", "fireTimerB",
                           "rumbleFlag", "bayMotion",   "bayTimer",   "gearMotion", "gearTimer"};
    for (int i = 0; i < 10; ++i) std::printf("%s %u\n", bytes[i], b[32 + i]);
    std::printf("reserved42 %u\n", static_cast<uint32_t>(b[42] | b[43] << 8));
    std::printf("mode %o\n", static_cast<unsigned>(st.st_mode & 0777));
    munmap(view, 44);
    close(fd);
    return 0;
}
