/*
 * Swaps the system message box hook for one that appends to a shared static list, then restores
 * the previous hook, so nested recorders must end in reverse order.
 */
#include "testkit/boxes.h"

namespace {

int32_t box_Record(void*, const char* text, const char* caption, uint32_t) {
    BoxRecorder::boxes().push_back(std::string(caption) + "|" + text);
    return kSysIdOk;
}

}  // namespace

BoxRecorder::BoxRecorder() {
    boxes().clear();
    previous = sys_SetMessageBoxHook(box_Record);
}

BoxRecorder::~BoxRecorder() { sys_SetMessageBoxHook(previous); }

std::vector<std::string>& BoxRecorder::boxes() {
    static std::vector<std::string> b;
    return b;
}
