// Until the glass-break effect exists a pane breaks silently.
#include "world/dcb_effects.h"

void dcb_PlayPaneBreak(DCB*, int32_t, const FixVec*, const FixVec*) {}
