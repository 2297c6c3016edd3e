#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault/plat_fault.h"
#include "platform/shm/plat_shm.h"

namespace {

// Another process running body: it writes one byte to the pipe when ready
// and stays until it is ended, by its body or by the test.
struct Child {
    pid_t pid = -1;
    explicit Child(const std::function<void()>& body) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            body();
            const char r = 'r';
            if (write(ready[1], &r, 1) != 1) _exit(3);
            for (;;) pause();
        }
        close(ready[1]);
        char r = 0;
        if (read(ready[0], &r, 1) != 1) pid = -1;
        close(ready[0]);
    }
    // The signal that ended it; 0 when it exited.
    int end(int sig) {
        if (pid > 0 && sig != 0) kill(pid, sig);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        pid = -1;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    ~Child() {
        if (pid > 0) end(SIGKILL);
    }
};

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
    ino_t Inode() const {
        struct stat st {};
        return Stat(&st) ? st.st_ino : 0;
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

// What someone else left under the name, none of it a block of this user's
// own: refused, and left as it was. Only root can hand a block to another
// user; a run by any other user has the FIFO alone, which the same check of
// the owner and the kind of file refuses.
TEST_F(Shm, ABlockOfAnotherUserIsRefusedAndLeftAlone) {
    const std::string path = std::string(PLATSHM_DIRECTORY) + SystemName();
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Case> cases = {{"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }}};
    if (geteuid() == 0) {
        cases.push_back({"another user's block", [&] {
                             Precreate(0666, 44);
                             ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // By path: opening a FIFO to read would wait for a writer.
        struct stat left {};
        ASSERT_EQ(stat(path.c_str(), &left), 0);
        EXPECT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), -1);
        EXPECT_EQ(shm.view, nullptr);
        plat_ShmClose(&shm);  // nothing of ours to close
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, left.st_ino);
        EXPECT_EQ(after.st_uid, left.st_uid);
        EXPECT_EQ(after.st_mode, left.st_mode);
        EXPECT_EQ(after.st_size, left.st_size);
        ASSERT_EQ(unlink(path.c_str()), 0);
    }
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

TEST_F(Shm, ABlockThisProcessHasOpenIsHeldByASecondOpenAndLeftAsItIs) {
    ASSERT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), 0);
    shm.view[0] = 0x5A;
    PlatShm second{};
    // A different size must not resize the owner's block either.
    EXPECT_EQ(plat_ShmCreate(&second, name.c_str(), 4096), PLATSHM_HELD);
    EXPECT_EQ(second.view, nullptr);
    EXPECT_EQ(second.name[0], '\0');
    plat_ShmClose(&second);
    struct stat st {};
    ASSERT_TRUE(Stat(&st));
    EXPECT_EQ(st.st_size, 44);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(shm.view[0], 0x5A);
    plat_ShmClose(&shm);
    EXPECT_FALSE(Stat(&st));
}

TEST_F(Shm, ABlockOfARunningProcessIsHeldAndOneItLeftWhenKilledIsTakenOver) {
    Child owner([&] {
        PlatShm theirs{};
        if (plat_ShmCreate(&theirs, name.c_str(), 44) != 0) _exit(2);
        theirs.view[0] = 0x77;
    });
    ASSERT_GT(owner.pid, 0);
    const ino_t published = Inode();
    ASSERT_NE(published, 0u);
    EXPECT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), PLATSHM_HELD);
    EXPECT_EQ(shm.view, nullptr);
    EXPECT_EQ(Inode(), published);

    // Killed, it could not remove its name; the system dropped its lock.
    EXPECT_EQ(owner.end(SIGKILL), SIGKILL);
    EXPECT_EQ(Inode(), published);
    ASSERT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), 0);
    EXPECT_EQ(Inode(), published);
    EXPECT_EQ(shm.view[0], 0x77);
    PlatShm second{};
    EXPECT_EQ(plat_ShmCreate(&second, name.c_str(), 44), PLATSHM_HELD);
    plat_ShmClose(&shm);
    EXPECT_EQ(Inode(), 0u);
}

TEST_F(Shm, AFaultRemovesTheBlockOfTheProcessThatOwnsIt) {
    Child owner([&] {
        PlatShm theirs{};
        if (plat_InstallFaultHandlers(nullptr) != 0 || plat_ShmCreate(&theirs, name.c_str(), 44) != 0)
            _exit(2);
    });
    ASSERT_GT(owner.pid, 0);
    EXPECT_NE(Inode(), 0u);
    EXPECT_EQ(owner.end(SIGABRT), SIGABRT);
    EXPECT_EQ(Inode(), 0u);
}

TEST_F(Shm, AForkedChildNeitherClosesNorFaultRemovesItsParentsBlock) {
    ASSERT_EQ(plat_ShmCreate(&shm, name.c_str(), 44), 0);
    Child forked([&] {
        if (plat_InstallFaultHandlers(nullptr) != 0) _exit(2);
        PlatShm inherited = shm;
        plat_ShmClose(&inherited);
    });
    ASSERT_GT(forked.pid, 0);
    EXPECT_EQ(forked.end(SIGABRT), SIGABRT);
    EXPECT_NE(Inode(), 0u);
    PlatShm second{};
    EXPECT_EQ(plat_ShmCreate(&second, name.c_str(), 44), PLATSHM_HELD);
    plat_ShmClose(&shm);
    EXPECT_EQ(Inode(), 0u);
}

// The list of files a fault removes, on its own: each file armed for this
// process goes, a kept one stays, and the list has its limits.
TEST(FaultRemoval, ArmedFilesGoOnAFaultAndKeptOnesStay) {
    const std::string base = "/tmp/kestrel fault removal " + std::to_string(getpid()) + " ";
    auto exists = [](const std::string& p) { return access(p.c_str(), F_OK) == 0; };
    auto make = [](const std::string& p) { close(open(p.c_str(), O_WRONLY | O_CREAT, 0600)); };
    const std::string a = base + "a", b = base + "b", c = base + "c";
    for (const std::string* p : {&a, &b, &c}) make(*p);
    Child faulting([&] {
        if (plat_InstallFaultHandlers(nullptr) != 0) _exit(2);
        if (plat_RemoveOnFault(a.c_str()) != 0 || plat_RemoveOnFault(b.c_str()) != 0 ||
            plat_RemoveOnFault(c.c_str()) != 0)
            _exit(2);
        plat_KeepOnFault(b.c_str());
        plat_KeepOnFault("never armed");
    });
    ASSERT_GT(faulting.pid, 0);
    EXPECT_EQ(faulting.end(SIGABRT), SIGABRT);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_FALSE(exists(c));
    std::remove(b.c_str());

    // Here in the test's own process, where no fault follows.
    const std::string tooLong(PLATFAULT_PATH_SIZE, 'p');
    EXPECT_EQ(plat_RemoveOnFault(tooLong.c_str()), -1);
    EXPECT_EQ(plat_RemoveOnFault(nullptr), -1);
    std::vector<std::string> paths;
    for (int i = 0; i <= PLATFAULT_REMOVE_MAX; ++i) paths.push_back(base + std::to_string(i));
    for (int i = 0; i < PLATFAULT_REMOVE_MAX; ++i) EXPECT_EQ(plat_RemoveOnFault(paths[i].c_str()), 0) << i;
    EXPECT_EQ(plat_RemoveOnFault(paths.back().c_str()), -1);
    EXPECT_EQ(plat_RemoveOnFault(paths[1].c_str()), 0);  // armed already: no slot needed
    plat_KeepOnFault(paths[0].c_str());
    EXPECT_EQ(plat_RemoveOnFault(paths.back().c_str()), 0);
    for (const std::string& p : paths) plat_KeepOnFault(p.c_str());
}
