// A mission of full arrays (1200 items, 1200 decorations, 768 markers and
// 256 people: 3,424 records) checked and loaded, against reading the same
// file once through the file manager. The check reads the file whole for
// its CRC and the load reads it again part by part and turns every record
// into an object, so the ratio shows what the conversion and the world
// reset cost over the reads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "combat/combat.h"
#include "mkbms/bms_write.h"
#include "ratio_report.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "world/bms.h"
#include "world/world.h"

namespace {

std::string g_folder;

void removeFolder() {
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
}

// The game folder with the mission, the heaps, the definitions and the
// object block, made once.
void setup() {
    static const bool ready = [] {
        char folder[] = "/tmp/kestrel_bench_bms_XXXXXX";
        if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
        g_folder = folder;
        std::atexit(removeFolder);
        if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        file_ResetHandles();
        const struct {
            uint32_t id;
            uint32_t attributes;
            int32_t kind;
            const char* kindName;
            int32_t count;
        } kinds[] = {{4200, 0, ITEMDEF_KIND_OBJECT, "item", 1200},
                     {4300, ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING, "decoration", 1200},
                     {kItemWaypoint, 0, ITEMDEF_KIND_OBJECT, "marker", 768},
                     {4520, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON, "organic", 256}};
        std::string description;
        for (int k = 0; k < 4; ++k) {
            ItemDef* d = &itemdef_Table[k + 1];
            d->itemId = kinds[k].id;
            d->attributes = kinds[k].attributes;
            d->kind = kinds[k].kind;
            d->kindWord = 2;
            objclass_BindHandlers("Null", d);
            ctrlcode_BindHandlers(k == 3 ? "org1" : "Null", d);
            for (int i = 0; i < kinds[k].count; ++i)
                description += std::string(kinds[k].kindName) + " " + std::to_string(kinds[k].id) +
                               " object=" + std::to_string(k * 10000 + i) + " pos=" + std::to_string(i) +
                               ",10,0 yaw=45 team=1 group=3 accuracy=50 sight=80 wpgroup=1\n";
        }
        itemdef_Count = 5;
        BmsWriteMission m;
        if (!bmswrite_Parse(description, &m).empty()) std::abort();
        bmswrite_SetZones(&m, 128);
        bmswrite_SetAreas(&m, 128);
        const std::vector<uint8_t> bytes = bmswrite_Write(m);
        std::FILE* f = std::fopen("full.bms", "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
        dcb_AllocArrays();
        return true;
    }();
    (void)ready;
}

void MissionCheckAndLoad(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        item_ObjectIdsUsed = 0;
        if (!mission_CheckBms("full.bms", 0) || !mission_LoadBms("full.bms", 0)) state.SkipWithError("refused");
        if (dcb_PeopleCount != kDcbPeople) state.SkipWithError("not whole");
    }
}
BENCHMARK(MissionCheckAndLoad);

void MissionReadOnce(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        void* block = file_LoadFileEx("full.bms");
        if (!block) state.SkipWithError("not read");
        benchmark::DoNotOptimize(block);
        mem_FreeMem(block);
    }
}
BENCHMARK(MissionReadOnce);

const BenchRatio ratios[] = {
    {"mission check and load / one read of the file", "MissionCheckAndLoad", "MissionReadOnce", 4.0},
};

}  // namespace
