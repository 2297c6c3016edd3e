/*
 * Copies SysMgr before creating the heaps and writes it back after mem_Shutdown.
 */
#include "testkit/heaps.h"

#include "runtime/mem.h"

GlobalHeaps::GlobalHeaps(uint32_t mainSize, uint32_t sysSize, uint32_t tempSize) : saved(SysMgr) {
    ok = mem_InitGlobalHeaps(mainSize, sysSize, tempSize) == 0;
}

GlobalHeaps::~GlobalHeaps() {
    mem_Shutdown();
    SysMgr = saved;
}
