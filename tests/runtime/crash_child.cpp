// A program that faults on purpose, for the crash-dump tests: it sets up the
// crash dump as the program entry does and then faults as its argument says;
// "wait" says "ready" and its process id and waits for a signal another
// process sends. With a block name it first publishes the force-feedback
// block under that name.
//   crash_child null | nostack | twice | thread | overflow | abort | wait [BLOCK]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/ffb.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"

namespace {

// A volatile store through a pointer that comes out of an empty asm: the
// compiler can neither prove it null (and drop or trap the store) nor skip
// a volatile access, so the store reaches the processor at every
// optimisation level. Unchecked by the sanitizers, which would stop it first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void crash_WriteNull() {
    int* target = nullptr;
    asm volatile("" : "+r"(target));
    *static_cast<volatile int*>(target) = 1;
}

// Deeper until the stack runs out; the limit is never reached. Each frame's
// buffer escapes into an asm before the call, so the frames cannot be
// folded into a loop.
volatile int s_depthLimit = 1 << 30;
__attribute__((noinline, no_sanitize("address"))) int crash_Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    asm volatile("" : : "r"(frame) : "memory");
    if (depth >= s_depthLimit) return frame[0];
    return crash_Recurse(depth + 1) + frame[0];
}

void after_Dump() {
    std::printf("after dump\n");
    std::fflush(stdout);
}

// The first dump moves aside; a second fault must not write another.
void after_DumpFaultAgain() {
    std::rename("SYSDUMP.TXT", "FIRST.TXT");
    after_Dump();
    crash_WriteNull();
}

// Not a tail call: the way back into it stays on the thread's stack.
volatile int s_after = 0;
__attribute__((noinline)) void thread_Fault() {
    crash_WriteNull();
    s_after = 1;
}

}  // namespace

int main(int argc, char** argv) {
    int stackMark = 0;
    sys_StackTop = reinterpret_cast<uintptr_t>(&stackMark);
    sys_ResetManager();
    SysMgr.titleText = "Kestrel Unit, Demo";
    SysMgr.versionText = "V0.0.4.203";
    sys_InstallFaultHandlers();
    sys_SetDumpFile("SYSDUMP.TXT");
    sys_EnableDump(1);
    sys_SetAfterDumpHook(after_Dump);
    const char* mode = argc > 1 ? argv[1] : "";
    if (argc > 2) {
        ffb_SetMappingName(argv[2]);
        ffb_Init();
        if (ffb_Globals.shared.view == nullptr) {
            std::fprintf(stderr, "crash_child: no block '%s'\n", argv[2]);
            return 3;
        }
    }
    if (std::strcmp(mode, "wait") == 0) {
        // Past stdio: a signal that comes while stdio still counts this
        // line as buffered would have the dump hook print it again.
        char ready[32];
        const int n = std::snprintf(ready, sizeof ready, "ready %ld\n", static_cast<long>(getpid()));
        if (write(1, ready, static_cast<size_t>(n)) != n) return 4;
        alarm(20);  // a test that never sends does not wait for ever
        for (;;) pause();
    }
    if (std::strcmp(mode, "null") == 0) crash_WriteNull();
    if (std::strcmp(mode, "nostack") == 0) {
        sys_StackTraceOn = 0;
        crash_WriteNull();
    }
    if (std::strcmp(mode, "twice") == 0) {
        sys_SetAfterDumpHook(after_DumpFaultAgain);
        crash_WriteNull();
    }
    if (std::strcmp(mode, "thread") == 0) {
        std::thread t(thread_Fault);
        t.join();
    }
    if (std::strcmp(mode, "overflow") == 0) std::printf("%d\n", crash_Recurse(0));
    if (std::strcmp(mode, "abort") == 0) std::abort();
    std::fprintf(stderr, "crash_child: no fault for '%s'\n", mode);
    return 2;
}
