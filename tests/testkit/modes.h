// A file's mode bits binding root as they bind any other user: the calling
// thread drops the capabilities that read, write and search past them while
// this lives, and has them back afterwards. A user without them loses
// nothing, so a test of a file of mode 000 asserts the same as any user.
#pragma once

#include <linux/capability.h>

class ModesBindRoot {
public:
    ModesBindRoot();
    ~ModesBindRoot();
    ModesBindRoot(const ModesBindRoot&) = delete;
    ModesBindRoot& operator=(const ModesBindRoot&) = delete;
    bool ok() const { return held; }  // false when the capabilities could not be dropped

private:
    __user_cap_data_struct saved[_LINUX_CAPABILITY_U32S_3]{};
    bool held = false;
};
