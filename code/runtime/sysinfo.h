// What the program learns of the machine: the processor from CPUID, the
// number of processors, memory and the operating system; and two watermarks
// of available memory for the "Total Memory Used" line at exit.
#pragma once

#include <cstdint>

// Memory figures are bytes in 64 bits; only what is shown is cut to fit.
struct SysInfo {
    char vendor[16];  // CPUID leaf 0: EBX, EDX, ECX
    uint32_t cpuType, cpuFamily, cpuModel, cpuStepping;
    uint32_t hasMMX, has3DNow, hasSIMD;
    uint32_t cacheKnown;
    uint32_t l1DataKB, l1CodeKB, l2KB;
    uint32_t cpuCount;
    uint64_t totalPhys, availPhys;          // MemTotal, MemAvailable
    uint64_t totalPageFile, availPageFile;  // with the swap: + SwapTotal, + SwapFree
    uint32_t osPlatform;                    // 1 and 2 are the other system's; 0 here
    uint32_t osMajor, osMinor, osBuild;     // from the kernel's release
    char servicePack[128];                  // the kernel's version text
    char osName[65];                        // the kernel's name and release
    char osRelease[65];
};

// One CPUID query; tests put a processor of their own in its place.
struct SysCpuidRegs {
    uint32_t eax, ebx, ecx, edx;
};
using SysCpuidFn = bool (*)(uint32_t leaf, SysCpuidRegs* out);  // false: no such instruction
// The processor's own CPUID (sub-leaf 0); false where there is none.
bool sysinfo_CpuidNative(uint32_t leaf, SysCpuidRegs* out);

// Cache sizes in KiB.
struct SysCacheSizes {
    uint32_t l1CodeKB, l1DataKB, l2KB;
};
// The caches an Intel processor describes in CPUID leaf 2, asked through
// cpuid. Leaf 2 is read as often as its first reading's low byte says (a
// count of 0 gives no descriptors); every register whose bit 31 is clear
// holds four descriptor bytes, EAX's low byte excepted, and a later
// descriptor of a kind replaces an earlier one. Other descriptors are
// skipped; a size that none gives is 0.
SysCacheSizes sysinfo_IntelCaches(SysCpuidFn cpuid);

void sysinfo_Probe(SysInfo* out);
// Widens the four watermarks with one sample of available memory.
void sysinfo_MemWatermark();
// The highest minus the lowest available page file seen, in bytes.
uint64_t sysinfo_MemUsed();
// Process lifetime: the watermarks back to their start (highs 0, lows the
// largest value).
void sysinfo_ResetWatermarks();

// The sources of the probe: none restores the processor's own CPUID and
// "/proc/meminfo". Each returns the one it replaces.
SysCpuidFn sysinfo_SetCpuid(SysCpuidFn fn);
const char* sysinfo_SetMeminfoPath(const char* path);
// The sources and the watermarks back to their values at program start.
void sysinfo_Reset();
// Reads the four memory figures from the text of a meminfo file; false
// when it names no MemTotal.
bool sysinfo_ParseMeminfo(const char* text, SysInfo* out);

// The "/DUMP" tool: the code bytes and addresses of a listed set of the
// program's own functions and data, into "<name><build>.cod".
void codedump_Run(const char* name, int32_t buildNumber);
