// Faults of the process: handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT that run on an alternate stack (so a stack overflow still reaches
// them) and hand the game a fault record in its own terms: the exception
// code, the address (or who sent the signal), the registers and the
// faulting thread's stack. Memory that may not be mapped is read without
// faulting. After the handler the signal's default action ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

// The game's exception codes for the faults the platform reports.
constexpr uint32_t kFaultMisalignment = 0x80000002;
constexpr uint32_t kFaultAccessViolation = 0xC0000005;
constexpr uint32_t kFaultInPageError = 0xC0000006;
constexpr uint32_t kFaultIllegalInstruction = 0xC000001D;
constexpr uint32_t kFaultArrayBounds = 0xC000008C;
constexpr uint32_t kFaultFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFaultFloatInexact = 0xC000008F;
constexpr uint32_t kFaultFloatInvalid = 0xC0000090;
constexpr uint32_t kFaultFloatOverflow = 0xC0000091;
constexpr uint32_t kFaultFloatUnderflow = 0xC0000093;
constexpr uint32_t kFaultIntDivideByZero = 0xC0000094;
constexpr uint32_t kFaultIntOverflow = 0xC0000095;
constexpr uint32_t kFaultPrivInstruction = 0xC0000096;
constexpr uint32_t kFaultStackOverflow = 0xC00000FD;
constexpr uint32_t kFaultAbort = 0x40000015;  // the program aborted itself

// The registers of the faulting thread, 64 bits wide. Where the processor
// has no register of that name the field is 0.
struct PlatFaultRegisters {
    uint64_t ax, bx, cx, dx, si, di;
    uint64_t bp, sp, ip, flags;
    uint64_t cs, ss;
};

struct PlatFaultInfo {
    uint32_t code;           // kFault*
    int signal;              // the signal number, for the record
    const char* signalName;  // "SIGSEGV", ...
    // 1 when a process sent the signal (kill, sigqueue, tgkill) instead of
    // the processor raising it; the program's own abort counts as a fault.
    // A sent signal has no access address.
    int sent;
    int32_t senderPid;
    // Access violations: 1 when the access was a write, and its address.
    int isWrite;
    uintptr_t accessAddress;
    uintptr_t address;  // of the faulting instruction
    PlatFaultRegisters regs;
    int onMainThread;    // the thread that installed the handlers
    uintptr_t stackTop;  // one past the highest address of the faulting thread's stack; 0 unknown
};

// Runs inside the signal handler of the faulting thread.
using PlatFaultHandler = void (*)(const PlatFaultInfo* info);

// Installs the handlers and an alternate stack for the calling thread, which
// counts as the main thread from then on. 0, or -1 when a handler could not
// be installed. Installing again replaces the handler.
int plat_InstallFaultHandlers(PlatFaultHandler handler);

// Files the handler removes first, before the game's handler, so that a
// name published for other programs (a shared-memory block) does not
// outlive a crash even when the dump hangs. Each is armed for the process
// that gave it, so a forked child that faults leaves its parent's files
// alone, and is removed at most once. Main thread only.
constexpr int PLATFAULT_REMOVE_MAX = 4;
constexpr int PLATFAULT_PATH_SIZE = 320;
// 0, or -1 when the path does not fit or all PLATFAULT_REMOVE_MAX are taken.
// A path already armed for this process is not added twice.
int plat_RemoveOnFault(const char* path);
// Takes the path off the list; one not on it is no error.
void plat_KeepOnFault(const char* path);

// Copies size bytes from any address without faulting: 0 when all of them
// could be read, -1 when some could not (out then holds what was read
// before the first unreadable byte, which is the count in *copied).
int plat_ReadMemory(uintptr_t address, void* out, size_t size, size_t* copied);

// Runs fn(arg) so that a fault inside it on this thread returns -1 here
// instead of ending the process; 0 when fn returned normally. Meant for the
// fault handler's own work, which may meet a broken heap.
int plat_FaultGuard(void (*fn)(void* arg), void* arg);

// The program file as the system knows it (its full path, case kept); empty
// when it cannot be had. Taken once, by the first install.
const char* plat_ProgramPath();
// What the loader added to the program's link-time addresses.
uintptr_t plat_ProgramLoadBias();
