// The machine report of the device log's head and the processor clock.
#include <cstdio>
#include <string>

#include "ghw_fixture.h"

using namespace ghwtest;

namespace {

class GhwReport : public GhwTest {
protected:
    // Captures what LogSystemInfo writes by handing it a temporary file, which is deleted when
    // closed, and reading that file back as one string.
    static std::string Report() {
        std::FILE* f = std::tmpfile();
        Ghw::LogSystemInfo(f);
        // A stream must be repositioned between writing and reading; without this the loop would
        // start behind the text.
        std::rewind(f);
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, f) != nullptr) text += buffer;
        std::fclose(f);
        return text;
    }
};

// A time-stamp counter running at 2.0005 GHz by the fake clock: the
// counter spans 102 ms of readings while the clock's own span is 101 ms.
uint64_t TwoGigahertz() { return fake_Machine.clockNs * 2 + fake_Machine.clockNs / 2000; }

TEST_F(GhwReport, TheClockIsMeasuredOnceAgainstTheClock) {
    GhwSystem sys = kFakeSystem;
    sys.timeStamp = TwoGigahertz;
    Ghw::SetSystem(&sys);
    // 2.0005 counts a nanosecond over 102 ms make 204,051,000 counts; over the clock's 101 ms that
    // is about 2020.3 MHz, and the expected value is the next whole megahertz.
    EXPECT_EQ(Ghw::MeasureCpuClock(), 2021000000u);
    const uint32_t reads = fake_Machine.clockReads;
    EXPECT_GT(reads, 100u);
    EXPECT_EQ(Ghw::MeasureCpuClock(), 2021000000u);
    // A second measurement would have raised the count of readings, so the figure was kept from
    // the first call.
    EXPECT_EQ(fake_Machine.clockReads, reads);
}

TEST_F(GhwReport, AnOvershootingSpinIsTriedAgainAtMostTenTimes) {
    fake_Machine.clockStep = 30000000;  // every reading overshoots the tenth of a second
    GhwSystem sys = kFakeSystem;
    sys.timeStamp = TwoGigahertz;
    Ghw::SetSystem(&sys);
    Ghw::MeasureCpuClock();
    // At 30 ms a reading three spins reach 90 ms and the fourth 120 ms, past the tenth of a
    // second, so each attempt fails alike and the tries end at ten.
    EXPECT_EQ(fake_Machine.clockReads, 10u * 6u);  // q0, four spins, q1 per attempt
}

TEST_F(GhwReport, WithoutAProcessorToAskTheClockIsZero) {
    fake_Machine.hasCpuid = false;
    EXPECT_EQ(Ghw::MeasureCpuClock(), 0u);
    EXPECT_EQ(fake_Machine.clockReads, 0u);
}

TEST_F(GhwReport, AnIntelProcessorWithItsCaches) {
    fake_SetVendor("GenuineIntel", 2);
    // EAX 0x1683 splits into type 1, family 6, model 8 and stepping 3, printed as 1/6/8/3; bit 23
    // of EDX is MMX.
    fake_SetLeaf(1, SysCpuidRegs{0x00001683, 0, 0, 1u << 23});
    // Two readings: 0x0A data 8K, 0x06 code 8K, 0x43 L2 512K; a register with
    // bit 31 set is skipped, and EAX's low byte is the count.
    fake_SetLeaf(2, SysCpuidRegs{0x0A064302, 0x80000044, 0, 0});
    // The measurement is kept, so both sides show the same megahertz whichever call runs first.
    EXPECT_EQ(Report(), "CPU class: GenuineIntel ~" + std::to_string(Ghw::MeasureCpuClock() / 1000000) +
                            "Mhz (2)  with: MMX\n"
                            "           1/6/8/3\n"
                            "           L1 chip cache: 8K/8K (code/data)\n"
                            "           L2 chip cache: 512K\n"
                            "Memory:    Physical:   512Mb  (256Mb available)\n"
                            "           Page File:  512Mb  (256Mb available)\n");
}

TEST_F(GhwReport, AnIntelProcessorWhoseLeafTwoAsksForNoReading) {
    fake_SetVendor("GenuineIntel", 2);
    // Descriptors are present, but the count in EAX's low byte is 0, so none is used and the sizes
    // print as 0K, not as unknown.
    fake_SetLeaf(2, SysCpuidRegs{0x0A064300, 0x45, 0, 0});
    const std::string r = Report();
    EXPECT_NE(r.find("           L1 chip cache: 0K/0K (code/data)\n           L2 chip cache: 0K\n"),
              std::string::npos)
        << r;
}

TEST_F(GhwReport, AnIntelProcessorWithoutLeafTwo) {
    fake_SetVendor("GenuineIntel", 1);
    EXPECT_NE(Report().find("           chip cache: unknown\n"), std::string::npos);
}

TEST_F(GhwReport, AnAmdProcessorWithItsCachesAnd3DNow) {
    fake_SetVendor("AuthenticAMD", 1);
    fake_SetLeaf(1, SysCpuidRegs{0x00000621, 0, 0, 1u << 23 | 1u << 25});
    fake_SetLeaf(0x80000001, SysCpuidRegs{0x00000006, 0, 0, 1u << 31});
    // ECX's top byte is the 64K of data cache and EDX's the 32K of code cache; the report prints
    // code first.
    fake_SetLeaf(0x80000005, SysCpuidRegs{0, 0, 64u << 24, 32u << 24});
    fake_SetLeaf(0x80000006, SysCpuidRegs{0, 0, 256u << 16, 0});
    const std::string r = Report();
    EXPECT_NE(r.find("Mhz (2)  with: MMX 3DNOW SIMD\n           0/6/2/1\n"), std::string::npos) << r;
    EXPECT_NE(r.find("           L1 chip cache: 32K/64K (code/data)\n           L2 chip cache: 256K\n"),
              std::string::npos)
        << r;
    // An early processor has no second-level figure to ask for.
    fake_SetLeaf(0x80000001, SysCpuidRegs{0x00000005, 0, 0, 0});
    // Leaf 0x80000006 still holds the 256K set above, so the 0K below shows that it is left out,
    // not that it is empty.
    EXPECT_NE(Report().find("with: MMX SIMD\n"), std::string::npos);
    EXPECT_NE(Report().find("L2 chip cache: 0K\n"), std::string::npos);
}

TEST_F(GhwReport, AnotherVendorGivesZerosAndNoCaches) {
    fake_SetVendor("CyrixInstead", 1);
    // The signature and both feature bits are set, yet neither may show for this vendor.
    fake_SetLeaf(1, SysCpuidRegs{0x00000543, 0, 0, 1u << 23 | 1u << 25});
    const std::string r = Report();
    EXPECT_NE(r.find("CPU class: CyrixInstead ~"), std::string::npos) << r;
    EXPECT_NE(r.find("Mhz (2)  with:\n           0/0/0/0\n           chip cache: unknown\n"),
              std::string::npos)
        << r;
}

TEST_F(GhwReport, MemoryIsCutToWholeMebibytes) {
    // One byte short of 256 MB gives 255 and one short of 1 MB gives 0: the division drops the
    // remainder and never rounds up.
    fake_Machine.totalPhys = (256ull << 20) - 1;
    fake_Machine.availPhys = (1ull << 20) - 1;
    fake_Machine.totalPageFile = 3ull << 30;
    fake_Machine.availPageFile = (3ull << 30) + (1ull << 19);
    const std::string r = Report();
    EXPECT_NE(r.find("Memory:    Physical:   255Mb  (0Mb available)\n"
                     "           Page File: 3072Mb  (3072Mb available)\n"),
              std::string::npos)
        << r;
}

}  // namespace
