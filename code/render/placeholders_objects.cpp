// Until scars and shadow casters exist an object has none to remove; until
// the object draws exist one drawn alone shows nothing.
#include "render/render.h"

void scar_RemoveObject(DCB*) {}
void shadow_RemoveCaster(DCB*) {}
void render_DrawObject(DCB*, int32_t) {}
