// Takes its input as a menu file: cut into blocks by the parser with a
// recording callback that checks every text it is handed, then read again
// into the menu library's lists, bound to callbacks (some of which replace
// the menu or activate another screen), and every screen it names activated
// and deactivated. The main heap must be as it was afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menulib/menulib.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kMostScreens = 16;

const char* g_begin;
const char* g_end;
std::vector<std::string> g_screens;
int g_depth = 0;

// A text the parser hands over lies, zero included, inside the buffer.
void touch(const char* text) {
    if (text == nullptr) return;
    fuzz_Check(text >= g_begin && text < g_end);
    fuzz_Check(std::memchr(text, 0, static_cast<size_t>(g_end - text)) != nullptr);
}

int32_t recordBlock(const MN2Block* b) {
    fuzz_Check(b->count >= 0 && b->count <= kMn2MaxPairs);
    touch(b->keyword);
    touch(b->name);
    for (int32_t i = 0; i < b->count; ++i) {
        fuzz_Check(b->pairs[i].key != nullptr);
        touch(b->pairs[i].key);
        touch(b->pairs[i].value);
    }
    if (b->keyword != nullptr && std::strcmp(b->keyword, "SCREEN") == 0 && g_screens.size() < kMostScreens)
        g_screens.emplace_back(mnu_Text(b->name));
    return 1;
}

int32_t quiet(void*, int32_t) { return 3; }
int32_t destroy(void*, int32_t) {
    mnu_DestroyAll();
    return 0;
}
int32_t activateFirst(void*, int32_t) {
    if (g_depth < 2 && !g_screens.empty()) {
        ++g_depth;
        mnu_ActivateScreen(g_screens[0].c_str(), 1);
        --g_depth;
    }
    return 1;
}

const MenuCallback kTable[] = {
    {"cb", quiet, 1}, {"kill", destroy, 0}, {"act", activateFirst, 2}, {"", nullptr, 0}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_InitHeaps();
    fuzz_EnterScratchFolder("/tmp/fuzz_mn2_XXXXXX");
    mnu_Init(800, 600);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    g_screens.clear();
    {
        const std::unique_ptr<char[]> buffer(new char[size + 1]);
        if (size) std::memcpy(buffer.get(), data, size);
        g_begin = buffer.get();
        g_end = g_begin + size;
        MN2Report report;
        const int32_t result = mnu_ParseMN2(buffer.get(), static_cast<uint32_t>(size), recordBlock, &report);
        fuzz_Check(result == 1 || report.what[0] != '\0');
        fuzz_Check(std::memchr(report.what, 0, sizeof report.what) != nullptr);
    }
    {
        std::vector<char> copy(data, data + size);
        mnu_DestroyAll();
        mnu_ParseMN2(copy.data(), static_cast<uint32_t>(size), mnu_HandleBlock);
    }
    mnu_BindCallbacks(kTable);
    for (const std::string& screen : g_screens) {
        mnu_ActivateScreen(screen.c_str(), 5);
        mnu_RunPump();
        mnu_RunRenderCallback();
        mnu_DeactivateScreen(screen.c_str());
    }
    mnu_DestroyAll();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
