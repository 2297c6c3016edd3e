// The dump file of a fault, written once by the crash filter.
#include "runtime/sys_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "runtime/sys.h"

namespace {

struct ExceptionNameRow {
    uint32_t code;
    const char* name;
};

// Searched from the top by sys_ExceptionName; the texts are worded to fit between "has caused" and
// "exception at" in the dump.
constexpr ExceptionNameRow kExceptionNames[] = {
    {0x80000002, "a datatype misalignment"},
    {0x80000003, "a breakpoint"},
    {0x80000004, "a single step"},
    {0xC0000005, "an access violation"},
    {0xC0000006, "an in page error"},
    {0xC000001D, "an illegal instruction"},
    {0xC0000025, "a noncontinuable"},
    {0xC0000026, "an invalid dispostion"},
    {0xC000008C, "an array bounds exceeded"},
    {0xC000008D, "a denormal float operand"},
    {0xC000008E, "a floating-point divide by zero"},
    {0xC000008F, "a floating-point inexact result"},
    {0xC0000090, "a floating-point invalid operation"},
    {0xC0000091, "a floating-point overflow"},
    {0xC0000092, "a floating-point stack check"},
    {0xC0000093, "a floating-point underflow"},
    {0xC0000094, "an integer divide by zero"},
    {0xC0000095, "an integer overflow"},
    {0xC0000096, "a priv instruction"},
    {0xC00000FD, "a stack overflow"},
};

constexpr uint32_t kCodeBytes = 128;
// A dump that hangs (the fault may have left the C heap locked) is ended by
// the alarm's default action after this many seconds.
constexpr unsigned kDumpDeadlineSeconds = 20;

using Word = uintptr_t;

// Passing null to a %s conversion is undefined, so a text that was not set prints as empty.
const char* text_Or(const char* text) { return text != nullptr ? text : ""; }

// 16 bytes a line; an unreadable byte ends the block with "<IP ERROR>".
void dump_CodeBytes(std::FILE* f, uintptr_t from) {
    uint8_t bytes[kCodeBytes];
    size_t readable = 0;
    plat_ReadMemory(from, bytes, sizeof bytes, &readable);
    // The line breaks after bytes 16, 32 and so on, so a full block of 128 bytes makes 8 lines.
    for (size_t i = 0; i < readable; ++i) std::fprintf(f, (i + 1) % 16 == 0 ? "%02x\n" : "%02x ", bytes[i]);
    if (readable < kCodeBytes) std::fputs("<IP ERROR>", f);
}

// Prints the stack upwards from sp in chunks of up to 512 words: 1000 words are read as 512 and
// then 488. Reading through plat_ReadMemory lets an unreadable address end the listing with a
// message.
void dump_Stack(std::FILE* f, uintptr_t sp, int64_t words) {
    Word chunk[512];
    for (int64_t at = 0; at < words;) {
        const int64_t want = words - at < 512 ? words - at : 512;
        size_t copied = 0;
        const int failed = plat_ReadMemory(sp + static_cast<uintptr_t>(at) * sizeof(Word), chunk,
                                           want * sizeof(Word), &copied);
        const int64_t got = static_cast<int64_t>(copied / sizeof(Word));
        // Words copied before a failed read are still printed, ahead of the error line.
        for (int64_t i = 0; i < got; ++i) {
            // Eight words a line, counted from the start of the stack and not of the chunk, so the
            // layout runs on across chunks.
            if ((at + i) % 8 == 0) std::fputs("\n", f);
            std::fprintf(f, "%016lx ", static_cast<unsigned long>(chunk[i]));
        }
        if (failed != 0) {
            std::fputs("\nSTACK ERROR\n", f);
            return;
        }
        at += got;
    }
}

// Bundles the trace's arguments, because the fault guard passes its function a single pointer.
struct TraceJob {
    std::FILE* f;
    const Word* stack;
    int32_t count;
    uintptr_t ip;
};

void trace_Run(void* arg) {
    const TraceJob* job = static_cast<const TraceJob*>(arg);
    sys_SymbolizeStack(job->f, job->stack, job->count, job->ip);
}

void dump_OnFault(const PlatFaultInfo* info) { sys_ExceptionFilter(info); }

}  // namespace

// Returns either a constant text or the caller's buffer, so the buffer must outlive the use of the
// result. Code 0xC0000094 gives "an integer divide by zero"; code 0x1234 is not in the table and
// gives "an unknown exception: (00001234h)".
const char* sys_ExceptionName(uint32_t code, char* buffer, uint32_t size) {
    for (const ExceptionNameRow& row : kExceptionNames) {
        if (row.code == code) return row.name;
    }
    std::snprintf(buffer, size, "an unknown exception: (%08xh)", code);
    return buffer;
}

// Writes the report in a fixed order: heading, cause, registers, code bytes, stack words and, when
// switched on, the symbolized trace. A null fault record writes nothing.
void sys_DumpException(const void* faultInfo, const char* fileName) {
    const PlatFaultInfo* info = static_cast<const PlatFaultInfo*>(faultInfo);
    if (info == nullptr) return;
    if (fileName == nullptr) fileName = "SYSDUMP.TXT";
    // Armed before the file is opened, so that the open and every write after it fall under the
    // deadline.
    alarm(kDumpDeadlineSeconds);
    // Owner only, also when the file was there before with wider rights.
    const int fd = open(fileName, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::FILE* f = nullptr;
    if (fd >= 0) {
        // The mode given to open applies only when it creates the file, hence this second call.
        fchmod(fd, 0600);
        f = fdopen(fd, "w+");
        // Once fdopen succeeds the stream owns the descriptor and fclose closes it; only on
        // failure is it closed here.
        if (f == nullptr) close(fd);
    }
    if (f == nullptr) {
        // The alarm is cancelled before the box, which may wait for the user longer than the
        // deadline.
        alarm(0);
        sys_MessageBox(SysMgr.hWnd, "System Dump file could not be opened.", "SysMgr sys_DumpException",
                       kSysMbOk);
        return;
    }

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The longest text for an unknown code takes 34 bytes with its terminator.
    char unknown[48];
    const char* name = sys_ExceptionName(info->code, unknown, sizeof unknown);
    const PlatFaultRegisters& r = info->regs;

    // The date is in UTC, as month/day/year. tm_mon counts from 0 and tm_year from 1900, so 0, 5
    // and 124 print as 1/5/2024.
    std::fprintf(f, "Context dump of %s (%s) on %u/%u/%u \n\n", text_Or(SysMgr.titleText),
                 text_Or(SysMgr.versionText), static_cast<unsigned>(utc.tm_mon + 1),
                 static_cast<unsigned>(utc.tm_mday), static_cast<unsigned>(utc.tm_year + 1900));
    if (info->sent) {
        // Not a fault of the program's own: no kind and no access to name.
        std::fprintf(f, "This program was sent signal %s by process %ld at %016lxh\n\n",
                     text_Or(info->signalName), static_cast<long>(info->senderPid),
                     static_cast<unsigned long>(info->address));
    } else {
        std::fprintf(f, "This program has caused %s exception at %016lxh\n", name,
                     static_cast<unsigned long>(info->address));
        // Only an access violation has an address to report; the other kinds print a blank line to
        // keep the spacing.
        if (info->code == kFaultAccessViolation) {
            std::fprintf(f, "Attempting to %s from %016lxh\n\n", info->isWrite ? "write" : "read",
                         static_cast<unsigned long>(info->accessAddress));
        } else {
            std::fputs("\n", f);
        }
    }
    std::fprintf(f, "EAX: %016lxh\tEBX:%016lxh\n", r.ax, r.bx);
    std::fprintf(f, "ECX: %016lxh\tEDX:%016lxh\n", r.cx, r.dx);
    std::fprintf(f, "ESI: %016lxh\tEDI:%016lxh\n\n", r.si, r.di);
    std::fprintf(f, "EBP: %016lxh\tESP:%016lxh\n", r.bp, r.sp);
    std::fprintf(f, "EIP: %016lxh\tEFlags:%08lxh\n", r.ip, r.flags);
    std::fprintf(f, "SegCS: %08lxh\nSegSs: %08lxh\n\n", r.cs, r.ss);
    std::fprintf(f, "Message = \"%s\"\n\n", "---");

    // The main thread's stack ends where the entry began; another thread's
    // at the top of its own stack.
    const uintptr_t top = info->onMainThread && sys_StackTop != 0 ? sys_StackTop : info->stackTop;
    const uintptr_t sp = static_cast<uintptr_t>(r.sp);
    // A top at or below sp gives 0 words, which keeps the unsigned subtraction from wrapping.
    // Bytes short of a whole word are dropped: a span of 4100 bytes gives 512 words of 8 bytes.
    const int64_t words = top > sp ? static_cast<int64_t>((top - sp) / sizeof(Word)) : 0;

    std::fputs("Code bytes before EIP:\n", f);
    // Starts 128 bytes back so that the block ends just before the instruction: for 0x401080 it
    // covers 0x401000 to 0x40107F.
    dump_CodeBytes(f, static_cast<uintptr_t>(r.ip) - kCodeBytes);
    std::fputs("\n", f);
    std::fputs("Code bytes at EIP:\n", f);
    dump_CodeBytes(f, static_cast<uintptr_t>(r.ip));
    std::fputs("\n\n", f);
    std::fputs("Stack:", f);
    dump_Stack(f, sp, words);
    std::fputs("\n\n", f);
    if (sys_StackTraceOn) {
        // The trace takes a 32-bit count, so a larger word count is clamped to INT32_MAX.
        const int32_t count = words < INT32_MAX ? static_cast<int32_t>(words) : INT32_MAX;
        TraceJob job{f, reinterpret_cast<const Word*>(sp), count, static_cast<uintptr_t>(r.ip)};
        // The trace gets the stack as a plain pointer, so it runs under the fault guard; a nonzero
        // result adds an error line and the dump is still finished and closed.
        if (plat_FaultGuard(trace_Run, &job) != 0) std::fputs("\nTRACE STACK ERROR\n", f);
        std::fputs("\n\n", f);
    }
    std::fclose(f);
    // Cancelled only after fclose, because flushing the buffered text can block too.
    alarm(0);
}

// Makes dump_OnFault the platform's fault callback, which leads through sys_ExceptionFilter to
// sys_DumpException.
int sys_InstallFaultHandlers() { return plat_InstallFaultHandlers(dump_OnFault); }
