// Until scars, shadow casters and object draws exist an object has none.
// Nothing is removed, and an object drawn alone shows nothing.
#include "render/render.h"

void scar_RemoveObject(DCB*) {}
void shadow_RemoveCaster(DCB*) {}
void render_DrawObject(DCB*, int32_t) {}
