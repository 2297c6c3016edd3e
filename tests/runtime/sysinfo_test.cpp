// The system probe: processors of each vendor through a CPUID of the test's
// own, memory from meminfo texts, the watermarks, and the "/sys" box's text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "runtime/game/game.h"
#include "runtime/sysinfo.h"

namespace {

// Test lifetime: the processor the fake CPUID answers for. Leaf 2 may
// answer differently at each read.
struct FakeCpu {
    // A leaf with no entry here reads as four zero registers.
    std::map<uint32_t, SysCpuidRegs> leaves;
    // While this list has entries it answers leaf 2 in place of the map, in order, and its last
    // entry repeats for reads beyond the end.
    std::vector<SysCpuidRegs> leaf2Reads;
    // Counts the reads answered from leaf2Reads, and keeps counting past its end, so a test can
    // check how often the probe asked.
    size_t leaf2At = 0;
};
// A global, because the CPUID hook is a plain function with no argument through which a test could
// pass its processor.
FakeCpu s_cpu;

// Succeeds for every leaf, so a probe that asks for one the test did not set sees zeros and not a
// failure.
bool cpuid_Fake(uint32_t leaf, SysCpuidRegs* out) {
    if (leaf == 2 && !s_cpu.leaf2Reads.empty()) {
        *out = s_cpu.leaf2Reads[std::min(s_cpu.leaf2At++, s_cpu.leaf2Reads.size() - 1)];
        return true;
    }
    const auto it = s_cpu.leaves.find(leaf);
    *out = it != s_cpu.leaves.end() ? it->second : SysCpuidRegs{};
    return true;
}

// Builds leaf 0: the highest basic leaf in EAX and the vendor's twelve characters in the order
// EBX, EDX, ECX. "GenuineIntel" becomes "Genu", "ineI" and "ntel". The vendor must have at least
// twelve characters, as the copies do not look for its end.
SysCpuidRegs vendorLeaf(uint32_t maxLeaf, const char* vendor) {
    SysCpuidRegs r{maxLeaf, 0, 0, 0};
    std::memcpy(&r.ebx, vendor, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
    return r;
}

// Type 0, family 6, model 8, stepping 3; MMX and SSE.
constexpr SysCpuidRegs kLeaf1{0x0683, 0, 0, (1u << 23) | (1u << 25)};

class SysInfoProbe : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves and the read count of the test before must not carry over.
        s_cpu = FakeCpu{};
        previousCpuid = sysinfo_SetCpuid(cpuid_Fake);
        // Test name and process id keep the files of tests that run at the same time apart.
        meminfo = "meminfo." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "." + std::to_string(getpid());
        // 8 GiB in all and 4 GiB available, the starting point for tests that write no text of
        // their own.
        writeMeminfo("MemTotal: 8388608 kB\nMemFree: 1000 kB\nMemAvailable: 4194304 kB\n");
        // The path points into the member string, which therefore must not change until TearDown
        // has put the earlier path back.
        previousMeminfo = sysinfo_SetMeminfoPath(meminfo.c_str());
        sysinfo_ResetWatermarks();
    }
    void TearDown() override {
        sysinfo_SetCpuid(previousCpuid);
        sysinfo_SetMeminfoPath(previousMeminfo);
        sysinfo_ResetWatermarks();
        std::remove(meminfo.c_str());
    }
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the next probe. Each call replaces the whole file.
    void writeMeminfo(const std::string& text) { std::ofstream(meminfo) << text; }
    SysInfo probe() {
        SysInfo i;
        sysinfo_Probe(&i);
        return i;
    }
    SysCpuidFn previousCpuid = nullptr;
    const char* previousMeminfo = nullptr;
    std::string meminfo;
};

}  // namespace

TEST_F(SysInfoProbe, AnIntelProcessorReadsItsCachesFromLeafTwo) {
    s_cpu.leaves[0] = vendorLeaf(2, "GenuineIntel");
    s_cpu.leaves[1] = kLeaf1;
    // One read: EAX holds the count and 0x06, 0x0A; EBX 0x43; ECX has bit 31
    // set and is skipped; EDX's 0x08 and 0x0C replace the earlier L1 sizes.
    s_cpu.leaves[2] = SysCpuidRegs{0x0A060001, 0x00000043, 0x80000041, 0x00000C08};
    const SysInfo i = probe();
    EXPECT_STREQ(i.vendor, "GenuineIntel");
    EXPECT_EQ(i.cpuFamily, 6u);
    EXPECT_EQ(i.cpuModel, 8u);
    EXPECT_EQ(i.cpuStepping, 3u);
    EXPECT_EQ(i.cpuType, 0u);
    EXPECT_EQ(i.hasMMX, 1u);
    EXPECT_EQ(i.hasSIMD, 1u);
    EXPECT_EQ(i.has3DNow, 0u);
    EXPECT_EQ(i.cacheKnown, 1u);
    // EDX is 0x00000C08 and its low byte comes first: 0x08 sets the code size, then 0x0C the data
    // size.
    EXPECT_EQ(i.l1CodeKB, 16u);
    EXPECT_EQ(i.l1DataKB, 16u);
    // This is EBX's 0x43. ECX's 0x41 also names a level two size, so reading it in spite of bit 31
    // would change the figure.
    EXPECT_EQ(i.l2KB, 512u);
}

TEST_F(SysInfoProbe, AnIntelDescriptorOf0x40GivesNoLevelTwoCache) {
    s_cpu.leaves[0] = vendorLeaf(2, "GenuineIntel");
    s_cpu.leaves[1] = kLeaf1;
    // Two reads, as the first one asks; the second brings 0x40 after 0x45.
    s_cpu.leaf2Reads = {SysCpuidRegs{0x00450002, 0, 0, 0}, SysCpuidRegs{0x00400002, 0, 0, 0}};
    const SysInfo i = probe();
    EXPECT_EQ(i.cacheKnown, 1u);
    // The 0x45 of the first read names a level two size, so 0 shows that a later 0x40 clears it
    // and is not merely passed over.
    EXPECT_EQ(i.l2KB, 0u);
    // The low byte of EAX asks for two reads, and the probe makes exactly two.
    EXPECT_EQ(s_cpu.leaf2At, 2u);
}

TEST_F(SysInfoProbe, AnIntelLeafTwoThatAsksForNoReadingGivesNoSizes) {
    s_cpu.leaves[0] = vendorLeaf(2, "GenuineIntel");
    s_cpu.leaves[1] = kLeaf1;
    // A count of 0 in EAX's low byte: the descriptors beside it are not taken.
    s_cpu.leaf2Reads = {SysCpuidRegs{0x0A064300, 0x45, 0, 0}};
    const SysInfo i = probe();
    EXPECT_EQ(i.cacheKnown, 1u);
    EXPECT_EQ(i.l1CodeKB, 0u);
    EXPECT_EQ(i.l1DataKB, 0u);
    EXPECT_EQ(i.l2KB, 0u);
    // The one read is needed to learn the count; no other follows.
    EXPECT_EQ(s_cpu.leaf2At, 1u);
}

TEST_F(SysInfoProbe, AnAmdProcessorReadsTheExtendedLeaves) {
    s_cpu.leaves[0] = vendorLeaf(1, "AuthenticAMD");
    s_cpu.leaves[1] = kLeaf1;
    // EAX names the highest extended leaf, and the probe goes by it before it reads the ones
    // below.
    s_cpu.leaves[0x80000000] = SysCpuidRegs{0x80000008, 0, 0, 0};
    s_cpu.leaves[0x80000001] = SysCpuidRegs{0, 0, 0, 1u << 31};
    // Kilobytes are in the top byte: data in ECX, code in EDX. The two sizes differ so that a swap
    // would show.
    s_cpu.leaves[0x80000005] = SysCpuidRegs{0, 0, 64u << 24, 32u << 24};
    // The level two size is the upper half of ECX, already in kilobytes.
    s_cpu.leaves[0x80000006] = SysCpuidRegs{0, 0, 512u << 16, 0};
    SysInfo i = probe();
    EXPECT_EQ(i.has3DNow, 1u);
    EXPECT_EQ(i.cacheKnown, 1u);
    EXPECT_EQ(i.l1DataKB, 64u);
    EXPECT_EQ(i.l1CodeKB, 32u);
    EXPECT_EQ(i.l2KB, 512u);
    // Without extended leaf 0x80000006 there is no L2 figure.
    s_cpu.leaves[0x80000000] = SysCpuidRegs{0x80000005, 0, 0, 0};
    i = probe();
    // Leaf 0x80000006 still holds 512 in the map, so only the lower maximum keeps it from being
    // read.
    EXPECT_EQ(i.l2KB, 0u);
}

TEST_F(SysInfoProbe, AnotherVendorReportsItsNameOnlyAndTheBoxSaysCacheUnknown) {
    s_cpu.leaves[0] = vendorLeaf(5, "CentaurHauls");
    // Leaf 1 offers family 6 and MMX here, so the zeros below show that the probe leaves it out
    // for this vendor.
    s_cpu.leaves[1] = kLeaf1;
    const SysInfo i = probe();
    EXPECT_STREQ(i.vendor, "CentaurHauls");
    EXPECT_EQ(i.cpuFamily, 0u);
    EXPECT_EQ(i.hasMMX, 0u);
    EXPECT_EQ(i.cacheKnown, 0u);
    char text[1024];
    game_FormatSystemInfo(&i, text, sizeof text);
    EXPECT_NE(std::strstr(text,
                          "\nCPU Vendor: CentaurHauls\nCPU type/family/model/stepping: 0/0/0/0\n"
                          "chip cache: unknown\nMMX/3DNow/SIMD: 0/0/0\n"),
              nullptr)
        << text;
    // MMX is there on every x86-64 processor: start-up does not complain.
    EXPECT_TRUE(game_ProcessorFits(&i));
}

TEST_F(SysInfoProbe, TheBoxShowsTenLinesWithTheKernelForTheSystem) {
    SysInfo i{};
    std::strcpy(i.osName, "Linux");
    std::strcpy(i.osRelease, "6.1.0-18-amd64");
    std::strcpy(i.vendor, "GenuineIntel");
    i.cpuCount = 8;
    i.cpuType = 0, i.cpuFamily = 6, i.cpuModel = 14, i.cpuStepping = 10;
    i.cacheKnown = 1, i.l1CodeKB = 16, i.l1DataKB = 8, i.l2KB = 256;
    i.hasMMX = 1, i.hasSIMD = 1;
    // Bytes, which the box shows in units of 1024: 8 GiB becomes 8388608K.
    i.totalPhys = 8ull << 30;
    i.availPhys = 3ull << 30;
    i.totalPageFile = 10ull << 30;
    i.availPageFile = 5ull << 30;
    char text[1024];
    game_FormatSystemInfo(&i, text, sizeof text);
    EXPECT_STREQ(
        text,
        "OS: Linux 6.1.0-18-amd64\nNum CPU's: 8\nCPU Vendor: GenuineIntel\n"
        "CPU type/family/model/stepping: 0/6/14/10\n"
        "L1 chip cache: 16K/8K (code/data)\nL2 chip cache: 256K\nMMX/3DNow/SIMD: 1/0/1\n"
        "Physical Mem: 8388608K\n  Available: 3145728K\nPage File Mem: 10485760K\n  Available: 5242880K");
    // Beyond what the line can hold, the figure stops at its largest value.
    i.totalPhys = 3ull << 40;
    // 3 TiB is 3221225472K, above 2147483647, the largest signed 32-bit value.
    game_FormatSystemInfo(&i, text, sizeof text);
    EXPECT_NE(std::strstr(text, "Physical Mem: 2147483647K\n"), nullptr) << text;
}

TEST_F(SysInfoProbe, PageFileFiguresAddTheSwapInSixtyFourBits) {
    writeMeminfo(
        "MemTotal:       25165824 kB\nMemFree:         100 kB\nMemAvailable:   20971520 kB\n"
        "Buffers: 1 kB\nSwapTotal:       8388608 kB\nSwapFree:        4194304 kB\n");
    const SysInfo i = probe();
    EXPECT_EQ(i.totalPhys, 24ull << 30);
    EXPECT_EQ(i.availPhys, 20ull << 30);
    // Memory plus swap: 24 + 8 GiB in all, and 20 + 4 GiB available below. None of these byte
    // counts fits in 32 bits.
    EXPECT_EQ(i.totalPageFile, 32ull << 30);
    EXPECT_EQ(i.availPageFile, 24ull << 30);
    // No swap: the page file is the memory itself, so nothing warns.
    writeMeminfo("MemTotal: 2097152 kB\nMemAvailable: 1048576 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    const SysInfo n = probe();
    EXPECT_EQ(n.availPageFile, 1ull << 30);
    EXPECT_FALSE(game_PageFileLow(n.availPageFile));
}

TEST_F(SysInfoProbe, WithoutMemAvailableTheFreeMemoryCounts) {
    SysInfo i{};
    ASSERT_TRUE(sysinfo_ParseMeminfo("MemTotal: 1000 kB\nMemFree: 300 kB\n", &i));
    EXPECT_EQ(i.availPhys, 300u * 1024);
    // A text with no memory figure in it is reported as a failure.
    EXPECT_FALSE(sysinfo_ParseMeminfo("Nothing: 1 kB\n", &i));
    EXPECT_FALSE(sysinfo_ParseMeminfo("", &i));
}

TEST_F(SysInfoProbe, TheWatermarksGiveTheMemoryUsedBetweenSamples) {
    EXPECT_EQ(sysinfo_MemUsed(), 0u);
    sysinfo_MemWatermark();
    // One sample: nothing used, whatever the machine has free.
    EXPECT_EQ(sysinfo_MemUsed(), 0u);
    writeMeminfo("MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\n");
    sysinfo_MemWatermark();
    // Available memory fell from 4194304 kB to 2097152 kB between the samples, a difference of 2
    // GiB.
    EXPECT_EQ(sysinfo_MemUsed(), 2ull << 30);
    EXPECT_EQ(sysinfo_MemUsed() >> 20, 2048u);
}

TEST(SysInfoWarning, ThePageFileWarningComesBelowOneHundredFortyMebibytes) {
    const uint64_t mib = 1 << 20;
    // 139.9 MiB, just under the limit; exactly 140 MiB no longer warns.
    EXPECT_TRUE(game_PageFileLow(139 * mib + 9 * mib / 10));
    EXPECT_FALSE(game_PageFileLow(140 * mib));
    EXPECT_FALSE(game_PageFileLow(140 * mib + mib / 2));
    // The low 32 bits of 64 GiB are all zero, so a figure cut to 32 bits would warn here.
    EXPECT_FALSE(game_PageFileLow(64ull << 30));
    EXPECT_TRUE(game_PageFileLow(0));
}

// Runs without the fixture, on the real processor and memory, so it can only check bounds and not
// exact figures.
TEST(SysInfoMachine, TheRealProbeFindsThisMachine) {
    SysInfo i;
    sysinfo_Probe(&i);
    EXPECT_GE(i.cpuCount, 1u);
    EXPECT_GT(i.totalPhys, 0u);
    // The page file figure is memory plus swap, so without swap the two are equal.
    EXPECT_GE(i.totalPageFile, i.totalPhys);
    EXPECT_STREQ(i.osName, "Linux");
    EXPECT_NE(i.osRelease[0], '\0');
#if defined(__x86_64__)
    // The vendor's twelve characters fill places 0 to 11, and the closing zero comes after them.
    EXPECT_EQ(i.vendor[12], '\0');
    EXPECT_NE(i.vendor[0], '\0');
#endif
}
