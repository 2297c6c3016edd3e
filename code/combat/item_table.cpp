// The item definition table: the first 1000 records in itemdef_Table, then
// blocks of 50 that are never moved, so objects may keep their pointers.
#include <cstdio>
#include <cstring>
#include <new>

#include "combat/combat.h"
#include "runtime/ascii.h"
#include "runtime/errlog.h"

// Process lifetime: the grown blocks (block k holds indices
// 1000 + 50 (k - 1) ..), and the capacity; reset by item_ResetTable.
namespace {
ItemDef* g_blocks[kItemDefBlocks] = {};
}  // namespace
int32_t itemdef_Capacity = kItemDefMax;

void item_ResetTable() {
    for (ItemDef*& b : g_blocks) {
        delete[] b;
        b = nullptr;
    }
    for (ItemDef& d : itemdef_Table) d = ItemDef{};
    itemdef_Count = 0;
    itemdef_Capacity = kItemDefMax;
}

namespace {
ItemDef* slotOf(int32_t index) {
    if (index < 0 || index >= kItemDefLimit) return nullptr;
    if (index < kItemDefMax) return &itemdef_Table[index];
    ItemDef* block = g_blocks[1 + (index - kItemDefMax) / kItemDefGrowth];
    return block != nullptr ? &block[(index - kItemDefMax) % kItemDefGrowth] : nullptr;
}
}  // namespace

ItemDef* item_GetDef(int32_t index) { return index < itemdef_Count ? slotOf(index) : nullptr; }

int32_t item_IndexOfDef(const ItemDef* definition) {
    if (definition == nullptr) return -1;
    if (definition >= itemdef_Table && definition < itemdef_Table + kItemDefMax)
        return static_cast<int32_t>(definition - itemdef_Table);
    for (int32_t k = 1; k < kItemDefBlocks && g_blocks[k] != nullptr; ++k)
        if (definition >= g_blocks[k] && definition < g_blocks[k] + kItemDefGrowth)
            return kItemDefMax + (k - 1) * kItemDefGrowth + static_cast<int32_t>(definition - g_blocks[k]);
    return -1;
}

ItemDef* item_NewDef() {
    if (itemdef_Count >= kItemDefLimit) {
        errlog_Write("Items: item memory full, definition dropped");
        return nullptr;
    }
    const int32_t index = itemdef_Count;
    // The block after the capacity (none past the last); a failed allocation
    // leaves the table as it is.
    const int32_t block = 1 + (itemdef_Capacity - kItemDefMax) / kItemDefGrowth;
    if (index + 1 >= itemdef_Capacity && block < kItemDefBlocks) {
        if (g_blocks[block] == nullptr) g_blocks[block] = new (std::nothrow) ItemDef[kItemDefGrowth]();
        if (g_blocks[block] == nullptr) {
            errlog_Write("Items: item memory could not be expanded");
            return nullptr;
        }
        itemdef_Capacity += kItemDefGrowth;
        char text[96];
        std::snprintf(text, sizeof text, "Items: item memory expanded, allocated %i, used %i", itemdef_Capacity,
                      index + 1);
        errlog_Write(text);
    }
    ItemDef* d = slotOf(index);
    if (d == nullptr) return nullptr;
    *d = ItemDef{};
    itemdef_Count = index + 1;
    return d;
}

int32_t item_IndexOfId(uint32_t itemId) {
    for (int32_t i = 0; i < itemdef_Count; ++i)
        if (slotOf(i)->itemId == itemId) return i;
    return 0;
}

int32_t item_IndexOfName(const char* name) {
    if (name == nullptr) return -1;
    // The first character decides most comparisons: it is folded once.
    const char first = ascii_Lower(name[0]);
    const auto same = [&](const ItemDef& d) {
        return ascii_Lower(d.name[0]) == first && ascii_SameIgnoringCase(d.name, name);
    };
    const int32_t inTable = itemdef_Count < kItemDefMax ? itemdef_Count : kItemDefMax;
    for (int32_t i = 0; i < inTable; ++i)
        if (same(itemdef_Table[i])) return i;
    for (int32_t i = kItemDefMax; i < itemdef_Count; ++i)
        if (same(*slotOf(i))) return i;
    return -1;
}
