/*
 * Clears two effective capabilities of the calling thread by raw system calls and restores the
 * saved sets in the destructor, which must therefore run on the same thread.
 */
#include "testkit/modes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace {

// Per thread: the raw calls, not libcap's or the C library's process-wide ones.
bool capabilities(bool set, __user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

constexpr __u32 kPastModes = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

}  // namespace

ModesBindRoot::ModesBindRoot() {
    if (!capabilities(false, saved)) return;
    __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
    std::memcpy(dropped, saved, sizeof dropped);
    // The bits stay in the permitted set, so the destructor can raise them again.
    dropped[0].effective &= ~kPastModes;
    held = (saved[0].effective & kPastModes) == 0 || capabilities(true, dropped);
}

ModesBindRoot::~ModesBindRoot() {
    if (held) capabilities(true, saved);
}
