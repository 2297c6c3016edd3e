// Until the world code exists its entry points only record their calls. A
// tag lookup knows every tag and answers with two handlers that do nothing.
#include "runtime/placeholders.h"
#include "world/world.h"

void dcb_AllocArrays() { placeholder_Record("dcb_AllocArrays"); }
void dcb_FreeArrays() { placeholder_Record("dcb_FreeArrays"); }
void pool_InitObjectList() { placeholder_Record("pool_InitObjectList"); }
void world_InitFixedMatrices() { placeholder_Record("world_InitFixedMatrices"); }

static void tag_FirstHandler() {}
static void tag_SecondHandler() {}

void objclass_BindHandlers(const char* name, ItemDef*) {
    placeholder_Record("objclass_BindHandlers(%s)", name);
}

void objclass_FindByTag(uint32_t tag, ObjHandler* first, ObjHandler* second) {
    placeholder_Record("objclass_FindByTag(%08X)", tag);
    *first = tag_FirstHandler;
    *second = tag_SecondHandler;
}

void ctrlcode_BindHandler(const char* name, ItemDef*) {
    placeholder_Record("ctrlcode_BindHandler(%s)", name);
}
