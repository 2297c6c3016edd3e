#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/shm/plat_shm.h"

namespace {

// A name of this run's own, so that parallel runs never meet.
class Shm : public ::testing::Test {
protected:
    void SetUp() override { name = "Kestrel shm test " + std::to_string(getpid()); }
    void TearDown() override {
        plat_ShmClose(&shm);
        shm_unlink(SystemName().c_str());
    }
    std::string SystemName() const { return "/" + name; }
    // Size and mode bits of the block under the name, or -1 without one.
    bool Stat(struct stat* st) const {
        const int fd = shm_open(SystemName().c_str(), O_RDONLY, 0);
        if (fd < 0) return false;
        const bool ok = fstat(fd, st) == 0;
        close(fd);
        return ok;
    }
    // A block made beforehand, as another program could have left it.
    void Precreate(mode_t mode, off_t size) {
        const int fd = shm_open(SystemName().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, mode), 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }
    std::string name;
    PlatShm shm{};
};

}  // namespace

TEST_F(Shm, ABlockIsMadeForItsOwnerOnlyWithItsExactSize) {
    ASSERT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), 0);
    EXPECT_EQ(std::string(shm.name), SystemName());
    ASSERT_NE(shm.view, nullptr);
    shm.view[43] = 0x5A;
    struct stat st {};
    ASSERT_TRUE(Stat(&st));
    EXPECT_EQ(st.st_size, 44);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    // Another mapping sees what was written.
    const int fd = shm_open(SystemName().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    void* other = mmap(nullptr, 44, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(other, MAP_FAILED);
    EXPECT_EQ(static_cast<const uint8_t*>(other)[43], 0x5A);
    munmap(other, 44);
    close(fd);
    // Closing removes the name; a second close does nothing.
    plat_ShmClose(&shm);
    EXPECT_EQ(shm.view, nullptr);
    EXPECT_FALSE(Stat(&st));
    plat_ShmClose(&shm);
}

TEST_F(Shm, AnOwnBlockLeftBehindIsTakenOverAtTheRightSizeAndMode) {
    Precreate(0666, 4096);
    ASSERT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), 0);
    struct stat st {};
    ASSERT_TRUE(Stat(&st));
    EXPECT_EQ(st.st_size, 44);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Shm, ABlockOfAnotherUserIsRefusedAndLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a block to another user";
    Precreate(0666, 44);
    {
        const int fd = shm_open(SystemName().c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchown(fd, 65534, 65534), 0);
        close(fd);
    }
    EXPECT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), -1);
    EXPECT_EQ(shm.view, nullptr);
    struct stat st {};
    ASSERT_TRUE(Stat(&st));
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
    plat_ShmClose(&shm);  // nothing of ours to close
    EXPECT_TRUE(Stat(&st));
}

TEST_F(Shm, NamesAndSizesTheSystemCannotTakeAreRefused) {
    const std::string tooLong(300, 'n');
    const struct {
        const char* name;
        uint32_t size;
    } cases[] = {{nullptr, 44}, {"", 44}, {"a/b", 44}, {tooLong.c_str(), 44}, {name.c_str(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(plat_ShmCreate(&shm, c.name, c.size), -1);
        EXPECT_EQ(shm.view, nullptr);
        EXPECT_EQ(shm.name[0], '\0');
    }
    struct stat st {};
    EXPECT_FALSE(Stat(&st));
}
