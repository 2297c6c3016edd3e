// Until the world renderer exists there are no optics views.
#include "render/placeholders.h"

#include "render/render.h"

RenderPlaceholderSetup render_Placeholder;

int32_t optics_IsActive() { return render_Placeholder.opticsActive; }
