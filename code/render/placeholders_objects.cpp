// Until scars and shadow casters exist an object has none to remove.
#include "render/render.h"

void scar_RemoveObject(DCB*) {}
void shadow_RemoveCaster(DCB*) {}
