#include "platform/fault/plat_fault.h"

#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr const char* kSignalNames[] = {"SIGSEGV", "SIGBUS", "SIGILL", "SIGFPE", "SIGABRT"};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// The handler's own work (the dump with its symbol lookup) runs on this.
constexpr size_t kAltStackSize = 256 * 1024;
// A fault this close to the stack pointer is taken for a stack overflow.
constexpr uintptr_t kOverflowReach = 64 * 1024;

// Process lifetime: what the install set up.
struct FaultState {
    PlatFaultHandler handler;
    pthread_t mainThread;
    uintptr_t mainStackTop;
    int pipeRead, pipeWrite;  // the safe read's fallback
    int useProcessRead;       // process_vm_readv works here
    uintptr_t loadBias;
    char programPath[4096];
    int pathTaken;
};
FaultState s_fault{nullptr, {}, 0, -1, -1, 1, 0, {}, 0};

alignas(16) uint8_t s_altStack[kAltStackSize];

// Process lifetime: the files removed on a fault. A slot is armed while its
// owner holds a process id; the path is written before and read after, so
// the handler never sees a half-written one.
struct RemoveSlot {
    std::atomic<pid_t> owner;
    char path[PLATFAULT_PATH_SIZE];
};
RemoveSlot s_remove[PLATFAULT_REMOVE_MAX];
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler reads the owners");

thread_local sigjmp_buf* t_guard = nullptr;

uint32_t fault_Code(int sig, const siginfo_t* si, uintptr_t sp) {
    switch (sig) {
        case SIGSEGV: {
            // A sent signal's record holds the sender where a fault's has the address.
            const uintptr_t a = si->si_code > 0 ? reinterpret_cast<uintptr_t>(si->si_addr) : 0;
            const bool nearSp = a != 0 && (a > sp ? a - sp : sp - a) <= kOverflowReach;
            return nearSp ? kFaultStackOverflow : kFaultAccessViolation;
        }
        case SIGBUS:
            return si->si_code == BUS_ADRALN ? kFaultMisalignment : kFaultInPageError;
        case SIGILL:
            return si->si_code == ILL_PRVOPC || si->si_code == ILL_PRVREG ? kFaultPrivInstruction
                                                                          : kFaultIllegalInstruction;
        case SIGFPE:
            switch (si->si_code) {
                case FPE_INTDIV:
                    return kFaultIntDivideByZero;
                case FPE_INTOVF:
                    return kFaultIntOverflow;
                case FPE_FLTDIV:
                    return kFaultFloatDivideByZero;
                case FPE_FLTOVF:
                    return kFaultFloatOverflow;
                case FPE_FLTUND:
                    return kFaultFloatUnderflow;
                case FPE_FLTRES:
                    return kFaultFloatInexact;
                case FPE_FLTSUB:
                    return kFaultArrayBounds;
                default:
                    return kFaultFloatInvalid;
            }
        default:
            return kFaultAbort;
    }
}

void fault_Registers(const ucontext_t* uc, PlatFaultRegisters* r, int* isWrite) {
    *r = PlatFaultRegisters{};
    *isWrite = 0;
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    r->ax = static_cast<uint64_t>(g[REG_RAX]);
    r->bx = static_cast<uint64_t>(g[REG_RBX]);
    r->cx = static_cast<uint64_t>(g[REG_RCX]);
    r->dx = static_cast<uint64_t>(g[REG_RDX]);
    r->si = static_cast<uint64_t>(g[REG_RSI]);
    r->di = static_cast<uint64_t>(g[REG_RDI]);
    r->bp = static_cast<uint64_t>(g[REG_RBP]);
    r->sp = static_cast<uint64_t>(g[REG_RSP]);
    r->ip = static_cast<uint64_t>(g[REG_RIP]);
    r->flags = static_cast<uint64_t>(g[REG_EFL]);
    // cs, gs, fs and ss share one word, 16 bits each.
    const uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    r->cs = segments & 0xFFFF;
    r->ss = (segments >> 48) & 0xFFFF;
    // Bit 1 of the page-fault error code: the access was a write.
    *isWrite = (static_cast<uint64_t>(g[REG_ERR]) & 2) != 0 ? 1 : 0;
#elif defined(__aarch64__)
    const mcontext_t& m = uc->uc_mcontext;
    r->ax = m.regs[0];
    r->bx = m.regs[1];
    r->cx = m.regs[2];
    r->dx = m.regs[3];
    r->si = m.regs[4];
    r->di = m.regs[5];
    r->bp = m.regs[29];
    r->sp = m.sp;
    r->ip = m.pc;
    r->flags = m.pstate;
#else
    (void)uc;
#endif
}

// Parses one hexadecimal number; p moves past it.
uintptr_t maps_Hex(const char*& p, const char* end) {
    uintptr_t v = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = (v << 4) | static_cast<uintptr_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = (v << 4) | static_cast<uintptr_t>(c - 'a' + 10);
        else
            break;
    }
    return v;
}

// The end of the mapping that holds sp, read from /proc/self/maps with
// system calls only, so it is safe inside the handler. 0 when not found.
uintptr_t fault_StackTopOf(uintptr_t sp) {
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[4096];
    size_t have = 0;
    uintptr_t top = 0;
    for (;;) {
        const ssize_t n = read(fd, buf + have, sizeof(buf) - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        size_t lineStart = 0;
        for (size_t i = 0; i < have; ++i) {
            if (buf[i] != '\n') continue;
            const char* p = buf + lineStart;
            const char* end = buf + i;
            const uintptr_t start = maps_Hex(p, end);
            if (p < end && *p == '-') ++p;
            const uintptr_t stop = maps_Hex(p, end);
            if (start <= sp && sp < stop) top = stop;
            lineStart = i + 1;
        }
        if (top != 0) break;
        // Keep the unfinished line; a line longer than the buffer is dropped.
        if (lineStart == 0) lineStart = have;
        std::memmove(buf, buf + lineStart, have - lineStart);
        have -= lineStart;
    }
    close(fd);
    return top;
}

const char* signal_Name(int sig) {
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] == sig) return kSignalNames[i];
    }
    return "a signal";
}

// A signal with a code of 0 or below came from kill, sigqueue or tgkill;
// the program's own abort sends itself SIGABRT that way.
bool signal_WasSent(int sig, const siginfo_t* si, pid_t self) {
    if (si->si_code > 0) return false;
    return !(sig == SIGABRT && si->si_pid == self);
}

// Unlink is async-signal-safe; a slot is disarmed once removed, so a later
// fault cannot remove a block another copy made under the same name since.
void fault_RemoveFiles(pid_t self) {
    for (RemoveSlot& slot : s_remove) {
        if (slot.owner.load(std::memory_order_acquire) != self) continue;
        unlink(slot.path);
        slot.owner.store(0, std::memory_order_release);
    }
}

void fault_OnSignal(int sig, siginfo_t* si, void* context) {
    if (t_guard != nullptr) {
        sigjmp_buf* guard = t_guard;
        t_guard = nullptr;
        siglongjmp(*guard, 1);
    }
    const int savedErrno = errno;
    const pid_t self = getpid();
    fault_RemoveFiles(self);
    PlatFaultInfo info{};
    fault_Registers(static_cast<const ucontext_t*>(context), &info.regs, &info.isWrite);
    info.code = fault_Code(sig, si, info.regs.sp);
    info.signal = sig;
    info.signalName = signal_Name(sig);
    info.address = info.regs.ip;
    if (signal_WasSent(sig, si, self)) {
        info.sent = 1;
        info.senderPid = static_cast<int32_t>(si->si_pid);
        info.isWrite = 0;
    } else if (info.code == kFaultAccessViolation) {
        info.accessAddress = reinterpret_cast<uintptr_t>(si->si_addr);
    } else {
        info.isWrite = 0;
    }
    info.onMainThread = pthread_equal(pthread_self(), s_fault.mainThread) ? 1 : 0;
    info.stackTop = info.onMainThread ? s_fault.mainStackTop : fault_StackTopOf(info.regs.sp);
    if (s_fault.handler != nullptr) s_fault.handler(&info);

    // The default action ends the process: at once for a signal that was
    // sent, and for a fault of the processor when the instruction runs again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    errno = savedErrno;
    raise(sig);
}

int phdr_First(struct dl_phdr_info* info, size_t, void* out) {
    *static_cast<uintptr_t*>(out) = static_cast<uintptr_t>(info->dlpi_addr);
    return 1;  // the program itself comes first
}

void fault_TakeProgramFacts() {
    if (s_fault.pathTaken) return;
    s_fault.pathTaken = 1;
    const ssize_t n = readlink("/proc/self/exe", s_fault.programPath, sizeof(s_fault.programPath) - 1);
    s_fault.programPath[n > 0 ? n : 0] = '\0';
    uintptr_t bias = 0;
    dl_iterate_phdr(phdr_First, &bias);
    s_fault.loadBias = bias;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        s_fault.pipeRead = fds[0];
        s_fault.pipeWrite = fds[1];
    }
}

uintptr_t thread_StackTop() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* low = nullptr;
    size_t size = 0;
    const int ok = pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    return ok == 0 ? reinterpret_cast<uintptr_t>(low) + size : 0;
}

// Through a pipe: writing unreadable memory fails with EFAULT and no fault.
// A page is read whole or not at all.
int read_ThroughPipe(uintptr_t address, uint8_t* out, size_t size, size_t* copied) {
    if (s_fault.pipeWrite < 0) return -1;
    constexpr size_t kPage = 4096;
    while (*copied < size) {
        const uintptr_t at = address + *copied;
        size_t chunk = kPage - (at % kPage);
        if (chunk > size - *copied) chunk = size - *copied;
        const ssize_t w = write(s_fault.pipeWrite, reinterpret_cast<const void*>(at), chunk);
        if (w <= 0) return -1;
        const ssize_t r = read(s_fault.pipeRead, out + *copied, static_cast<size_t>(w));
        if (r != w) return -1;
        *copied += static_cast<size_t>(w);
    }
    return 0;
}

}  // namespace

int plat_InstallFaultHandlers(PlatFaultHandler handler) {
    fault_TakeProgramFacts();
    s_fault.handler = handler;
    s_fault.mainThread = pthread_self();
    s_fault.mainStackTop = thread_StackTop();
    stack_t alt{};
    alt.ss_sp = s_altStack;
    alt.ss_size = sizeof(s_altStack);
    alt.ss_flags = 0;
    if (sigaltstack(&alt, nullptr) != 0) return -1;
    struct sigaction sa {};
    sa.sa_sigaction = fault_OnSignal;
    // No deferral: a fault inside the handler's guarded work must reach it.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    int result = 0;
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kSignals[i], &sa, nullptr) != 0) result = -1;
    }
    return result;
}

int plat_RemoveOnFault(const char* path) {
    if (path == nullptr || std::strlen(path) >= PLATFAULT_PATH_SIZE) return -1;
    const pid_t self = getpid();
    RemoveSlot* free = nullptr;
    for (RemoveSlot& slot : s_remove) {
        const pid_t owner = slot.owner.load(std::memory_order_relaxed);
        if (owner == self && std::strcmp(slot.path, path) == 0) return 0;
        // A slot armed by the parent of a forked child is free in the child.
        if (owner != self && free == nullptr) free = &slot;
    }
    if (free == nullptr) return -1;
    free->owner.store(0, std::memory_order_relaxed);
    std::memcpy(free->path, path, std::strlen(path) + 1);
    free->owner.store(self, std::memory_order_release);
    return 0;
}

void plat_KeepOnFault(const char* path) {
    if (path == nullptr) return;
    const pid_t self = getpid();
    for (RemoveSlot& slot : s_remove) {
        if (slot.owner.load(std::memory_order_relaxed) == self && std::strcmp(slot.path, path) == 0)
            slot.owner.store(0, std::memory_order_release);
    }
}

int plat_ReadMemory(uintptr_t address, void* out, size_t size, size_t* copied) {
    size_t done = 0;
    if (copied == nullptr) copied = &done;
    *copied = 0;
    if (size == 0) return 0;
    if (s_fault.useProcessRead) {
        iovec local{out, size};
        iovec remote{reinterpret_cast<void*>(address), size};
        const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (n >= 0) {
            *copied = static_cast<size_t>(n);
            return *copied == size ? 0 : -1;
        }
        if (errno != ENOSYS && errno != EPERM) return -1;
        s_fault.useProcessRead = 0;  // refused here; the pipe serves from now on
    }
    if (s_fault.pipeWrite < 0) fault_TakeProgramFacts();
    return read_ThroughPipe(address, static_cast<uint8_t*>(out), size, copied);
}

int plat_FaultGuard(void (*fn)(void* arg), void* arg) {
    sigjmp_buf here;
    sigjmp_buf* const outer = t_guard;
    if (sigsetjmp(here, 1) != 0) {
        t_guard = outer;
        return -1;
    }
    t_guard = &here;
    fn(arg);
    t_guard = outer;
    return 0;
}

const char* plat_ProgramPath() {
    fault_TakeProgramFacts();
    return s_fault.programPath;
}

uintptr_t plat_ProgramLoadBias() {
    fault_TakeProgramFacts();
    return s_fault.loadBias;
}
