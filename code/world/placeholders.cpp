// Until the world code exists its entry points only record their calls. A
// tag lookup knows every tag and answers with two handlers that do nothing;
// no handler takes a player command unless a test says so.
#include "world/placeholders.h"

#include "runtime/placeholders.h"
#include "world/world.h"

WorldPlaceholderSetup world_Placeholder;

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

int32_t cmd_OfferToHandlers(int32_t command, int32_t arg1, int32_t arg2, int32_t arg3, uint32_t reverse) {
    placeholder_Record("cmd_OfferToHandlers(%i,%i,%i,%i,%u)", command, arg1, arg2, arg3, reverse);
    return world_Placeholder.offerResult;
}

int32_t player_ClampZoom() { return world_Placeholder.zoom; }
