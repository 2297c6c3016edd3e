// Until the texture boxes and the deferred model parts exist their entry
// points do nothing.
#include "gfx/mission_gfx.h"
#include "gfx/model_deferred.h"
#include "gfx/model_draw.h"

void texbox_ClearAll() {}

// Until the deferred translucent parts are drawn, a flush only drops them.
void model_FlushDeferred() { model_Words.deferredCount = 0; }

// Until the deferred translucent parts are drawn, a queued part is dropped.
void model_QueueDeferred(const ModelRModel*, const RenderMatrix*, const ModelBinding*, const ModelGroup*, float) {}
