// The render layer's words, with their reset.
#include "gfx/gsys.h"

// Process lifetime.
GsysStack gsys_Stack = {{}, &gsys_Stack.records[0], 0, 0, {}};
GsysScene gsys_Scene;
GsysCamera gsys_Camera;
GsysLights gsys_Lights;
// Mission lifetime.
GsysObjects gsys_Objects;

void gsys_ResetProcess() {
    gsys_Stack = GsysStack{};
    gsys_Stack.top = &gsys_Stack.records[0];
    gsys_Scene = GsysScene{};
    gsys_Camera = GsysCamera{};
    gsys_Lights = GsysLights{};
    gsys_Objects = GsysObjects{};
}
