// A menu of 2,000 blocks (windows, buttons, texts, screens of eight
// elements, images, fonts) with its string table of 2,000 texts, loaded and
// bound to a table of 150 callbacks, against reading the two files once
// through the file manager; and the parser alone over the menu's bytes,
// against a plain scan of the same bytes for the delimiters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/menulib/menulib.h"
#include "mkstrtab/strtab_write.h"
#include "ratio_report.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/sys.h"

namespace {

// Counts both the string table's texts and the menu's blocks, the VERSION and STRING_RESOURCE
// blocks included.
constexpr int kBlocks = 2000;
constexpr int kCallbacks = 150;

std::string g_folder;
std::string g_menu;
// One record per callback name, then an empty one; setup fills it.
std::vector<MenuCallback> g_table;

// Runs at exit. g_folder was constructed before the handler was registered, so it is destroyed
// only after this has used it.
void removeFolder() {
    if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
}

// Every name in the table leads to this one function; only the param differs.
int32_t callback(void*, int32_t) { return 0; }

// A short write aborts the program, since the benchmarks would otherwise measure a truncated file.
void writeFile(const char* name, const void* bytes, size_t size) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f || std::fwrite(bytes, 1, size, f) != size) std::abort();
    std::fclose(f);
}

// The modulo keeps every name the menu uses inside the table: cb(150) is callback0 again.
std::string cb(int i) { return "callback" + std::to_string(i % kCallbacks); }

// The game folder with the menu and its table, the heaps, the library
// started, made once.
void setup() {
    // The static's initialiser runs on the first call only, so each benchmark can call setup and
    // whichever runs first pays for it, outside its timed loop.
    static const bool ready = [] {
        char folder[] = "/tmp/kestrel_bench_menu_XXXXXX";
        // mkdtemp writes the final name over the X's, so folder has to be a writable array. After
        // chdir the bare names menu.bin and menu.mnu resolve inside it.
        if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
        g_folder = folder;
        std::atexit(removeFolder);
        if (mem_InitGlobalHeaps(kSysMainHeapSize, kSysSysHeapSize, kSysTempHeapSize) != 0) std::abort();
        file_ResetHandles();
        // Keys STR0 to STR1999 cover each STR number the blocks below refer to. Every third text
        // carries a braced part: STR3 is "Item{hot} 3", STR4 is "Text number 4".
        StrtabSection strings{"MENU", {}};
        for (int i = 0; i < kBlocks; ++i)
            strings.keys.emplace_back("STR" + std::to_string(i), i % 3 == 0
                                                                     ? "Item{hot} " + std::to_string(i)
                                                                     : "Text number " + std::to_string(i));
        const std::vector<uint8_t> table = strtab_Write({strings});
        writeFile("menu.bin", table.data(), table.size());
        std::string& m = g_menu;
        m = "// generated menu\nVERSION{VERSION=1;}\nSTRING_RESOURCE strings { FILE=menu.bin; }\n";
        // Runs from 1 to 1998; with the two blocks already in the text that makes 2,000.
        for (int i = 1; i < kBlocks - 1; ++i) {
            const std::string n = std::to_string(i);
            // The last digit picks the kind of block, which gives 199 windows, 800 buttons, 400
            // texts, 200 screens, 200 images and 199 fonts.
            switch (i % 10) {
                case 0:
                    m += "WND w" + n + " {\n  IMAGE=back" + n +
                         ".tga;\n  X=10; Y=20; WIDTH=300; HEIGHT=200;\n  ZORDER=1;\n}\n";
                    break;
                case 1:
                case 2:
                case 3:
                case 4:
                    // i / 10 * 10 is the window that opened this group of ten: button 1234 names
                    // w1230, written four blocks earlier.
                    m += "BUTTON b" + n + " {\n  WND=w" + std::to_string(i / 10 * 10) + ";\n  STRING=STR" +
                         n + ";\n  FONT=font1;\n  CALLBACK=" + cb(i) + "; // its action\n  X=" + n +
                         "; Y=40;\n  FLAGS=CENTER+ACTIVE_ON_DOWN;\n  SOUND=\"click one\";\n}\n";
                    break;
                case 5:
                case 6:
                    m += "TEXT t" + n + " { WND=w" + std::to_string(i / 10 * 10) + "; STRING=STR" + n +
                         "; FONT=font1; ALIGNMENT=MULTI_CENTER; X=5; Y=6; WIDTH=200; }\n";
                    break;
                case 7:
                    // Each screen names five callbacks in a row, wrapping at the table's end: s147
                    // uses 147, 148, 149, 0 and 1. With one for each button, the menu holds 1,800
                    // callback references.
                    m += "SCREEN s" + n + " {\n  WND=w" + std::to_string(i / 10 * 10) +
                         ";\n  CURSOR=CURSOR_1;\n" + "  INIT_CALLBACK=" + cb(i) + "; INIT_DATA=\"data " + n +
                         "\";\n  PUMP=" + cb(i + 1) + "; PUMP_RATE=0.5;\n  RENDER_CALLBACK=" + cb(i + 2) +
                         ";\n  MUSICVARNUM=2; MUSICVAL=1;\n" + "  BMS=mission" + n +
                         ".bms; BMS_CALLBACK=" + cb(i + 3) + ";\n  UNINIT_CALLBACK=" + cb(i + 4) + ";\n}\n";
                    break;
                case 8:
                    m += "IMAGE i" + n + " { FILE=pic" + n + ".tga; CELLS=4; FLAGS=STANDARD+ALPHATEST; }\n";
                    break;
                default:
                    m += "FONT f" + n + " { FILE=font.fnt; NORM_FG=white; LIT_FG=yellow; DIS_FG=grey; }\n";
                    break;
            }
        }
        // g_menu stays in memory after this, as ParserAlone and PlainScan work on the same bytes
        // without the file.
        writeFile("menu.mnu", g_menu.data(), g_menu.size());
        for (int i = 0; i < kCallbacks; ++i) {
            MenuCallback r{};
            std::snprintf(r.name, sizeof r.name, "%s", cb(i).c_str());
            r.function = callback;
            r.param = i;
            g_table.push_back(r);
        }
        // mnu_BindCallbacks gets a pointer and no count, so this empty record marks the end of the
        // table. It has to stay last.
        g_table.push_back(MenuCallback{});
        mnu_Init(800, 600);
        return true;
    }();
    (void)ready;
}

void MenuLoadAndBind(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        if (!mnu_LoadMenuFile("menu.mnu")) state.SkipWithError("not loaded");
        mnu_BindCallbacks(g_table.data());
    }
    // Read from the lists as the last load left them, these show how large a load really is, to
    // compare with the 2,000 and 1,800 that HeapOfALoad assumes.
    state.counters["strings"] = mnu_Lists.strings.count;
    state.counters["elements"] = mnu_Lists.screens.count;
}
BENCHMARK(MenuLoadAndBind);

// The baseline of four of the five ratios: both files loaded whole and freed, with no parsing.
void MenuFilesRead(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        void* menu = file_LoadFileEx("menu.mnu");
        void* table = file_LoadFileEx("menu.bin");
        if (!menu || !table) state.SkipWithError("not read");
        benchmark::DoNotOptimize(menu);
        benchmark::DoNotOptimize(table);
        mem_FreeMem(table);
        mem_FreeMem(menu);
    }
}
BENCHMARK(MenuFilesRead);

// The heap's share of a load: the blocks the load makes (each string's
// record and text, each screen element, the two lists growing by a hundred
// entries) made and freed again, as the next load's destroy frees them.
void HeapOfALoad(benchmark::State& state) {
    setup();
    std::vector<void*> blocks;
    for (auto _ : state) {
        blocks.clear();
        void* lists[2] = {nullptr, nullptr};
        // The 1800 is written out here and again in the element loop, so a change to the generated
        // menu does not carry over to either.
        const int counts[2] = {kBlocks, 1800};
        for (int l = 0; l < 2; ++l)
            for (int n = 100; n <= counts[l] + 99; n += 100)
                lists[l] = lists[l] == nullptr
                               ? mem_GetMemEx(n * sizeof(MenuPrimEntry), 0, 0, "MENU PRIM LIST")
                               : mem_Resize(lists[l], n * sizeof(MenuPrimEntry), 0);
        // Record and text are allocated by turns, so the two sizes alternate in the order of
        // requests. With the screen elements that makes 5,800 blocks, besides the two lists.
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(mem_GetMemEx(sizeof(MenuString), 0, 0, "STRING"));
            blocks.push_back(mem_GetMemEx(16, 4, 0, "STRINGRC TEXT"));
        }
        for (int i = 0; i < 1800; ++i)
            blocks.push_back(mem_GetMemEx(sizeof(MenuScreenElement), 0, 0, "SCREEN ELEMENT"));
        for (void* b : blocks) mem_FreeMem(b);
        mem_FreeMem(lists[0]);
        mem_FreeMem(lists[1]);
    }
}
BENCHMARK(HeapOfALoad);

// Does no work on the block beyond reading its count, so the time measured is the parser's own.
int32_t acceptBlock(const MN2Block* block) {
    benchmark::DoNotOptimize(block->count);
    return 1;
}

void ParserAlone(benchmark::State& state) {
    setup();
    std::vector<char> buffer(g_menu.size());
    for (auto _ : state) {
        // A fresh copy gives every pass the same text, whatever the parser does to its buffer.
        // PlainScan makes the same copy, so its cost is on both sides of their ratio.
        std::memcpy(buffer.data(), g_menu.data(), g_menu.size());
        if (!mnu_ParseMN2(buffer.data(), static_cast<uint32_t>(buffer.size()), acceptBlock))
            state.SkipWithError("not parsed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_menu.size()));
}
BENCHMARK(ParserAlone);

void PlainScan(benchmark::State& state) {
    setup();
    std::vector<char> buffer(g_menu.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), g_menu.data(), g_menu.size());
        uint32_t delimiters = 0;
        // Each comparison chain adds 0 or 1, so "Y=40;" and its newline count 3.
        for (const char c : buffer) delimiters += c == '=' || c == ';' || c == '{' || c == '}' || c == '\n';
        benchmark::DoNotOptimize(delimiters);
    }
}
BENCHMARK(PlainScan);

// Only the first row sets a target. The fourth ratio is the product of the second and the fifth: a
// parser at 6 scans, with a scan at 0.1 of a read, comes to 0.6.
const BenchRatio ratios[] = {
    {"menu load and bind / reading the menu and its table", "MenuLoadAndBind", "MenuFilesRead", 3.0},
    {"parser alone / a plain scan for delimiters", "ParserAlone", "PlainScan"},
    {"the heap's share of a load / reading the menu and its table", "HeapOfALoad", "MenuFilesRead"},
    {"parser alone / reading the menu and its table", "ParserAlone", "MenuFilesRead"},
    {"a plain scan for delimiters / reading the menu and its table", "PlainScan", "MenuFilesRead"},
};

}  // namespace
