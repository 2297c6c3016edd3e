// The machine report in the head of the device log: the processor from
// CPUID with its measured clock, the processor count, the caches, and the
// memory; and where the layer learns these things.
#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw_local.h"

namespace {

uint64_t machine_TimeStamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

uint64_t machine_ClockNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

int32_t machine_HasDirectX81() { return 1; }

constexpr GhwSystem kMachine{sysinfo_CpuidNative, machine_TimeStamp,    machine_ClockNs,
                             sysinfo_Probe,       machine_HasDirectX81, gfx8_Create};

// Process lifetime: the sources in use; Ghw::SetSystem(nullptr) puts the
// machine's back, as at program start.
const GhwSystem* s_system = &kMachine;

constexpr uint64_t kClockHz = 1000000000ull;  // the clock counts nanoseconds
constexpr uint32_t kAttempts = 10;
constexpr uint64_t kOvershootLimit = 100;  // clock counts past the interval

SysCpuidRegs cpuid(uint32_t leaf) {
    SysCpuidRegs r{};
    if (!ghw_System().cpuid(leaf, &r)) r = SysCpuidRegs{};
    return r;
}

// The cost of a serialising CPUID and a counter read, as the smallest of
// fifty measured differences.
uint32_t tsc_Overhead() {
    GhwModule& m = ghw_Module;
    if (m.overheadMeasured) return m.tscOverhead;
    const GhwSystem& sys = ghw_System();
    uint32_t smallest = 0xFFFFFF;
    SysCpuidRegs r{};
    for (int i = 0; i < 50; ++i) {
        sys.cpuid(0, &r);
        const uint64_t a = sys.timeStamp();
        sys.cpuid(0, &r);
        const uint64_t b = sys.timeStamp();
        const uint32_t d = static_cast<uint32_t>(b - a);
        if (d < smallest) smallest = d;
    }
    m.tscOverhead = smallest;
    m.overheadMeasured = 1;
    return smallest;
}

// The second-level figure is asked for by the processor's signature word,
// not by the highest extended leaf as the system probe does.
SysCacheSizes amd_Caches() {
    const SysCpuidRegs l1 = cpuid(0x80000005);
    const uint32_t l2 = (cpuid(0x80000001).eax & 0xFFFF) >= 6 ? cpuid(0x80000006).ecx >> 16 : 0;
    return SysCacheSizes{l1.edx >> 24, l1.ecx >> 24, l2};
}

}  // namespace

const GhwSystem& ghw_System() { return *s_system; }

namespace Ghw {

const GhwSystem* SetSystem(const GhwSystem* sources) {
    const GhwSystem* previous = s_system;
    s_system = sources != nullptr ? sources : &kMachine;
    return previous;
}

// Measured at the process's own priority: the spin is short enough not to
// need more, and nothing here may starve the rest of the machine.
uint64_t MeasureCpuClock() {
    GhwModule& m = ghw_Module;
    if (m.cpuMeasured) return m.cpuHz;
    m.cpuMeasured = 1;
    const GhwSystem& sys = ghw_System();
    SysCpuidRegs r{};
    if (!sys.cpuid(0, &r)) return m.cpuHz = 0;  // no time-stamp counter to measure
    const uint64_t interval = kClockHz / 10;
    uint64_t t0 = 0, t1 = 0, q0 = 0, q1 = 0;
    for (uint32_t attempt = 0; attempt < kAttempts; ++attempt) {
        sys.cpuid(0, &r);
        t0 = sys.timeStamp();
        q0 = sys.clockNs();
        uint64_t qs = q0;
        while (qs < q0 + interval) qs = sys.clockNs();
        q1 = sys.clockNs();
        sys.cpuid(0, &r);
        t1 = sys.timeStamp();
        if (qs - (q0 + interval) < kOvershootLimit) break;
    }
    const uint32_t overhead = tsc_Overhead();
    const double seconds = static_cast<double>(q1 - q0) / static_cast<double>(kClockHz);
    const uint32_t cycles = static_cast<uint32_t>(t1 - t0) - 2u * overhead;
    const double mhz = seconds > 0.0 ? static_cast<double>(cycles) / seconds * 0.000001 + 1.0 : 0.0;
    m.cpuHz = static_cast<uint64_t>(mhz) * 1000000ull;
    return m.cpuHz;
}

void LogSystemInfo(std::FILE* f) {
    if (f == nullptr) return;
    const SysCpuidRegs leaf0 = cpuid(0);
    char vendor[13];
    std::memcpy(vendor + 0, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    vendor[12] = '\0';
    const bool intel = std::strcmp(vendor, "GenuineIntel") == 0;
    const bool amd = std::strcmp(vendor, "AuthenticAMD") == 0;
    SysInfo machine{};
    ghw_System().machine(&machine);
    const SysCpuidRegs leaf1 = intel || amd ? cpuid(1) : SysCpuidRegs{};
    const bool has3DNow = amd && (cpuid(0x80000001).edx >> 31) != 0;
    std::fprintf(f, "CPU class: %s ~%iMhz (%i)  with:%s%s%s\n", vendor,
                 static_cast<int>(MeasureCpuClock() / 1000000), static_cast<int>(machine.cpuCount),
                 (leaf1.edx >> 23) & 1 ? " MMX" : "", has3DNow ? " 3DNOW" : "",
                 (leaf1.edx >> 25) & 1 ? " SIMD" : "");
    std::fprintf(f, "           %i/%i/%i/%i\n", static_cast<int>((leaf1.eax >> 12) & 3),
                 static_cast<int>((leaf1.eax >> 8) & 0xF), static_cast<int>((leaf1.eax >> 4) & 0xF),
                 static_cast<int>(leaf1.eax & 0xF));
    const bool cachesKnown = (intel && leaf0.eax >= 2) || amd;
    SysCacheSizes caches{};
    if (intel && leaf0.eax >= 2) caches = sysinfo_IntelCaches(ghw_System().cpuid);
    if (amd) caches = amd_Caches();
    if (cachesKnown) {
        std::fprintf(f, "           L1 chip cache: %iK/%iK (code/data)\n           L2 chip cache: %iK\n",
                     static_cast<int>(caches.l1CodeKB), static_cast<int>(caches.l1DataKB),
                     static_cast<int>(caches.l2KB));
    } else {
        std::fputs("           chip cache: unknown\n", f);
    }
    std::fprintf(f, "Memory:    Physical:  %4iMb  (%iMb available)\n",
                 static_cast<int>(machine.totalPhys >> 20), static_cast<int>(machine.availPhys >> 20));
    std::fprintf(f, "           Page File: %4iMb  (%iMb available)\n",
                 static_cast<int>(machine.totalPageFile >> 20),
                 static_cast<int>(machine.availPageFile >> 20));
}

}  // namespace Ghw
