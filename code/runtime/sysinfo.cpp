/*
 * Gathers what the machine reports from CPUID, the meminfo text, sysconf and uname, and keeps the
 * extremes of available memory between samples. CPUID queries and the meminfo path go through
 * s_info, so replacing a source changes every later probe and sample. sysinfo_Probe clears the
 * result first and then lets each step fill its own fields, so whatever a step cannot learn stays
 * 0 or empty. sysinfo_MemWatermark runs the memory step alone, and sysinfo_MemUsed needs at least
 * one such sample. s_info has no lock, so calls that change it must not overlap.
 */
#include "runtime/sysinfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool sysinfo_CpuidNative(uint32_t leaf, SysCpuidRegs* out) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(leaf, 0, a, b, c, d);
    *out = SysCpuidRegs{a, b, c, d};
    return true;
#else
    (void)leaf;
    *out = SysCpuidRegs{};
    return false;
#endif
}

namespace {

constexpr const char* kMeminfo = "/proc/meminfo";
// The lows start at the largest value so that a first sample pulls them down; a low above its high
// means nothing was sampled yet.
constexpr uint64_t kNoLow = UINT64_MAX;

// Process lifetime: the probe's sources and the watermarks.
struct SysInfoState {
    SysCpuidFn cpuid = sysinfo_CpuidNative;
    const char* meminfo = kMeminfo;
    uint64_t highPhys = 0, lowPhys = kNoLow;
    uint64_t highPage = 0, lowPage = kNoLow;
};
SysInfoState s_info;

SysCpuidRegs cpuid_Ask(SysCpuidFn fn, uint32_t leaf) {
    SysCpuidRegs r{};
    // Cleared again on failure, whatever fn wrote before it returned false, so callers read zeros
    // and need no check of their own.
    if (!fn(leaf, &r)) r = SysCpuidRegs{};
    return r;
}

SysCpuidRegs cpuid(uint32_t leaf) { return cpuid_Ask(s_info.cpuid, leaf); }

void leaf1_Read(SysInfo* out) {
    const SysCpuidRegs r = cpuid(1);
    // Only the base fields are taken, without the extended family and model bits higher up. EAX
    // 0x673 gives stepping 3, model 7, family 6 and type 0.
    out->cpuStepping = r.eax & 0xF;
    out->cpuModel = (r.eax >> 4) & 0xF;
    out->cpuFamily = (r.eax >> 8) & 0xF;
    out->cpuType = (r.eax >> 12) & 0x3;
    out->hasMMX = (r.edx >> 23) & 1;
    out->hasSIMD = (r.edx >> 25) & 1;
}

void intel_Descriptor(uint8_t d, SysCacheSizes* out) {
    switch (d) {
        case 0x06:
            out->l1CodeKB = 8;
            break;
        case 0x08:
            out->l1CodeKB = 16;
            break;
        case 0x0A:
            out->l1DataKB = 8;
            break;
        case 0x0C:
            out->l1DataKB = 16;
            break;
        case 0x40:
            // Not the same as the default case: the 0 clears a size that an earlier descriptor
            // stored.
            out->l2KB = 0;
            break;
        case 0x41:
            out->l2KB = 128;
            break;
        case 0x42:
            out->l2KB = 256;
            break;
        case 0x43:
            out->l2KB = 512;
            break;
        case 0x44:
            out->l2KB = 1024;
            break;
        case 0x45:
            out->l2KB = 2048;
            break;
        default:
            break;
    }
}

void intel_Caches(SysInfo* out) {
    // Set even when no descriptor is recognised, so the sizes can be 0 while this is 1.
    out->cacheKnown = 1;
    const SysCacheSizes c = sysinfo_IntelCaches(s_info.cpuid);
    out->l1CodeKB = c.l1CodeKB;
    out->l1DataKB = c.l1DataKB;
    out->l2KB = c.l2KB;
}

void amd_Caches(SysInfo* out) {
    out->has3DNow = (cpuid(0x80000001).edx >> 31) & 1;
    out->cacheKnown = 1;
    const SysCpuidRegs l1 = cpuid(0x80000005);
    // The size is the top byte, in KB: 0x40020140 gives 0x40, or 64.
    out->l1DataKB = l1.ecx >> 24;
    out->l1CodeKB = l1.edx >> 24;
    // Leaf 0x80000000 returns the highest extended leaf, which must reach 0x80000006 before that
    // one is asked. The L2 size is the upper half of ECX: 0x02008140 gives 0x200, or 512 KB.
    out->l2KB = cpuid(0x80000000).eax >= 0x80000006 ? cpuid(0x80000006).ecx >> 16 : 0;
}

void processor_Probe(SysInfo* out) {
    const SysCpuidRegs r = cpuid(0);
    std::memcpy(out->vendor + 0, &r.ebx, 4);
    std::memcpy(out->vendor + 4, &r.edx, 4);
    std::memcpy(out->vendor + 8, &r.ecx, 4);
    out->vendor[12] = '\0';
    // For another vendor, or the empty name left by a failed query, the family, feature and cache
    // fields stay 0.
    if (std::strcmp(out->vendor, "GenuineIntel") == 0) {
        leaf1_Read(out);
        // EAX of leaf 0 is the highest basic leaf; below 2 there is no descriptor leaf to read and
        // cacheKnown stays 0.
        if (r.eax >= 2) intel_Caches(out);
    } else if (std::strcmp(out->vendor, "AuthenticAMD") == 0) {
        leaf1_Read(out);
        amd_Caches(out);
    }
}

// "Key:   value kB" of a meminfo text, in bytes; false when the key is missing.
bool meminfo_Value(const char* text, const char* key, uint64_t* bytes) {
    const size_t keyLength = std::strlen(key);
    for (const char* line = text; line != nullptr && *line != '\0';) {
        // The colon directly after the key rules out longer names that merely begin with it.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            const char* p = line + keyLength + 1;
            while (*p == ' ' || *p == '\t') ++p;
            uint64_t v = 0;
            for (; *p >= '0' && *p <= '9'; ++p) {
                const uint64_t digit = static_cast<uint64_t>(*p - '0');
                // The test is true exactly when v * 10 + digit would overflow; once v is at the
                // maximum, further digits keep it there.
                v = v > (UINT64_MAX - digit) / 10 ? UINT64_MAX : v * 10 + digit;
            }
            *bytes = v > UINT64_MAX / 1024 ? UINT64_MAX : v * 1024;
            return true;
        }
        line = std::strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return false;
}

uint64_t add_Saturated(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

void memory_Probe(SysInfo* out) {
    char text[8192];
    size_t length = 0;
    if (std::FILE* f = std::fopen(s_info.meminfo, "r")) {
        // One byte is kept back for the terminator. A file that cannot be opened leaves the text
        // empty, which fails the parse and leads to sysconf below.
        length = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
    }
    text[length] = '\0';
    if (sysinfo_ParseMeminfo(text, out)) return;
    const long page = sysconf(_SC_PAGESIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long avail = sysconf(_SC_AVPHYS_PAGES);
    // This way knows nothing of swap, so the page file figures equal the physical ones. sysconf
    // reports failure as -1, hence the sign tests before the casts.
    out->totalPhys = out->totalPageFile = page > 0 && pages > 0 ? uint64_t(page) * uint64_t(pages) : 0;
    out->availPhys = out->availPageFile = page > 0 && avail > 0 ? uint64_t(page) * uint64_t(avail) : 0;
}

uint32_t release_Number(const char*& p) {
    uint32_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits past the ninth significant one are stepped over but dropped, so v stays at or
        // below 999999999 and p still ends behind the number.
        if (v < 100000000) v = v * 10 + static_cast<uint32_t>(*p - '0');
    }
    return v;
}

void os_Probe(SysInfo* out) {
    utsname u{};
    if (uname(&u) != 0) return;
    std::snprintf(out->osName, sizeof out->osName, "%s", u.sysname);
    std::snprintf(out->osRelease, sizeof out->osRelease, "%s", u.release);
    std::snprintf(out->servicePack, sizeof out->servicePack, "%s", u.version);
    const char* p = u.release;
    // A release such as "6.5.0-14-generic" gives 6, 5 and 0; a part that is not there reads as 0.
    out->osMajor = release_Number(p);
    if (*p == '.') ++p;
    out->osMinor = release_Number(p);
    if (*p == '.') ++p;
    out->osBuild = release_Number(p);
}

}  // namespace

SysCacheSizes sysinfo_IntelCaches(SysCpuidFn fn) {
    SysCacheSizes c{};
    SysCpuidRegs r = cpuid_Ask(fn, 2);
    const uint32_t reads = r.eax & 0xFF;
    for (uint32_t n = 0; n < reads; ++n) {
        if (n > 0) r = cpuid_Ask(fn, 2);
        const uint32_t regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
        for (int i = 0; i < 4; ++i) {
            if (regs[i] & 0x80000000u) continue;
            // EAX's low byte is the read count, not a descriptor. EAX 0x00410A01 means one read,
            // with 0x0A for 8 KB of L1 data and 0x41 for 128 KB of L2.
            for (int b = i == 0 ? 1 : 0; b < 4; ++b)
                intel_Descriptor(static_cast<uint8_t>(regs[i] >> (8 * b)), &c);
        }
    }
    return c;
}

bool sysinfo_ParseMeminfo(const char* text, SysInfo* out) {
    uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
    if (text == nullptr || !meminfo_Value(text, "MemTotal", &total)) return false;
    // Kernels without MemAvailable fall back to MemFree; with neither, available stays 0.
    if (!meminfo_Value(text, "MemAvailable", &available)) meminfo_Value(text, "MemFree", &available);
    meminfo_Value(text, "SwapTotal", &swapTotal);
    meminfo_Value(text, "SwapFree", &swapFree);
    out->totalPhys = total;
    out->availPhys = available;
    out->totalPageFile = add_Saturated(total, swapTotal);
    out->availPageFile = add_Saturated(available, swapFree);
    return true;
}

void sysinfo_Probe(SysInfo* out) {
    *out = SysInfo{};
    processor_Probe(out);
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    out->cpuCount = cpus > 0 ? static_cast<uint32_t>(cpus) : 1;
    memory_Probe(out);
    os_Probe(out);
}

void sysinfo_MemWatermark() {
    SysInfo sample{};
    memory_Probe(&sample);
    // High and low are tested independently because the first sample has to set both.
    if (sample.availPhys > s_info.highPhys) s_info.highPhys = sample.availPhys;
    if (sample.availPhys < s_info.lowPhys) s_info.lowPhys = sample.availPhys;
    if (sample.availPageFile > s_info.highPage) s_info.highPage = sample.availPageFile;
    if (sample.availPageFile < s_info.lowPage) s_info.lowPage = sample.availPageFile;
}

uint64_t sysinfo_MemUsed() { return s_info.lowPage > s_info.highPage ? 0 : s_info.highPage - s_info.lowPage; }

void sysinfo_Reset() { s_info = SysInfoState{}; }

void sysinfo_ResetWatermarks() {
    s_info.highPhys = s_info.highPage = 0;
    s_info.lowPhys = s_info.lowPage = kNoLow;
}

SysCpuidFn sysinfo_SetCpuid(SysCpuidFn fn) {
    const SysCpuidFn previous = s_info.cpuid;
    s_info.cpuid = fn != nullptr ? fn : sysinfo_CpuidNative;
    return previous;
}

const char* sysinfo_SetMeminfoPath(const char* path) {
    const char* previous = s_info.meminfo;
    // Only the pointer is kept, so the caller's string must stay valid until the path is replaced
    // or reset.
    s_info.meminfo = path != nullptr ? path : kMeminfo;
    return previous;
}
