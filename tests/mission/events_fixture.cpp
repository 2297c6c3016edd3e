// The mission events' fixture (events_fixture.h).
#include "events_fixture.h"

#include "mkbms/bms_write.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/game/process_reset.h"
#include "runtime/mem.h"
#include "session/session.h"
#include "runtime/text.h"
#include "world/bms.h"

// Clears the process state and the fake's recorded calls together, so neither carries over.
void worldtest_ResetNeighbours() {
    process_Reset();
    events_ResetFake();
}

// The texts are joined with no separator, so the default description has to end its last line
// itself.
std::string events_Mission(const std::string& lines) {
    std::string d = kBmsDefaultDescription;
    return d + lines;
}

// Definitions get their hit points before the load, objects after it, and the groups are counted
// last. A failed load still runs these steps, so callers must check the result.
int32_t EventsTest::LoadBytes(const std::vector<uint8_t>& bytes) {
    for (int32_t i = 1; i < kDefCount; ++i) item_GetDef(i)->hitPoints = 100;
    WriteFile("m.bms", bytes);
    const int32_t loaded = mission_LoadBms("m.bms", 0);
    DCB* const arrays[] = {dcb_People, dcb_Items, dcb_Decorations};
    const int32_t counts[] = {dcb_PeopleCount, dcb_ItemCount, dcb_DecorationCount};
    // A defIndex of 0 marks an unused slot.
    for (int a = 0; a < 3; ++a)
        for (int32_t i = 0; i < counts[a]; ++i)
            if (arrays[a][i].defIndex != 0) arrays[a][i].hitPoints = 100;
    mission_CountGroupMembers();
    return loaded;
}

int32_t EventsTest::Load(const std::string& description) { return LoadBytes(Mission(description)); }

// A failed ASSERT returns only from this function; the calling test goes on.
void EventsTest::Table(const std::string& source) {
    std::vector<StrtabSection> sections;
    ASSERT_EQ(strtab_ParseSource(source, "m.txt", &sections), "");
    const std::vector<uint8_t> bytes = strtab_Write(sections);
    if (text_MissionTable != nullptr) mem_FreeMem(text_MissionTable);
    // Cleared at once, since a failure below may return early and leave a pointer to freed memory.
    text_MissionTable = nullptr;
    std::FILE* f = std::fopen("m.bin", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    text_MissionTable = text_LoadTable("m.bin", 0x3000);
    ASSERT_NE(text_MissionTable, nullptr);
}

void EventsTest::ServerFrames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) server_Frame();
}

// Returns null when no used slot has the id, and tests dereference the result unchecked.
DCB* EventsTest::Object(uint32_t id) {
    for (DCB* array : {dcb_People, dcb_Items, dcb_Decorations}) {
        const int32_t count = array == dcb_People ? dcb_PeopleCount : array == dcb_Items ? dcb_ItemCount : dcb_DecorationCount;
        for (int32_t i = 0; i < count; ++i)
            if (array[i].defIndex != 0 && array[i].objectId == id) return &array[i];
    }
    return nullptr;
}
