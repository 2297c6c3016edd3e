// Until the menu library exists a screen switch does nothing.
#include "frontend/menulib/menulib.h"

void mnu_ActivateScreen(const char*, int32_t) {}
void mnu_DeactivateScreen(const char*) {}
void mnu_PlayNewScreenSound() {}
