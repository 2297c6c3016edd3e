// The world renderer's entry points as the program's tests watch them: each
// records its call; nobody looks through optics unless a test says so.
#include "fakes/render_fake.h"

#include "fakes/fake_log.h"
#include "world/dcb.h"
#include "render/render.h"

// Stands in for the shadow, optics, wake, water, scar, sky and weather calls by writing a line to
// the fake log instead of drawing. Answers such as the next caster handle, the optics state and
// the destruction progress come from render_Fake, which a test changes before it runs the code it
// checks. render_ResetFake overwrites that setup, so it has to run before a test's own settings.
// The plain queries optics_IsActive, render_TestVisibleBit and render_DestroyProgress leave no
// line in the log.
RenderFakeSetup render_Fake;

void render_ResetFake() {
    // A fresh value brings back the default member initialisers, so shadowCaster and
    // shadowTextureFound return to 1, not to 0.
    render_Fake = RenderFakeSetup{};
    shadow_Setting = 0;
    render_Reset();
}

int32_t shadow_Setting = 0;
// The environment's view distance (16.16), which the view set-up culls by.
int32_t env_ViewDistance = 0;

uint16_t shadow_AddCaster(DCB*, int32_t type) {
    fake_Record("shadow_AddCaster(%i)", type);
    // Hands out the current handle and then advances it, so the default setup gives 1, 2, 3. Zero
    // is never advanced: once a test sets it, or the 16-bit count wraps after 65535, each later
    // call answers 0 until the setup changes.
    const uint16_t handle = render_Fake.shadowCaster;
    if (handle != 0) ++render_Fake.shadowCaster;
    return handle;
}

GTexture* shadow_LoadTexture(const char* name) {
    fake_Record("shadow_LoadTexture(%.31s)", name);
    static char texture;  // stands for a loaded texture; never read
    // Every name found gets the same address, so a test can tell found from not found but not one
    // texture from another. The pointer must not be dereferenced as a GTexture, because only one
    // char lies behind it.
    return render_Fake.shadowTextureFound && name[0] != '\0' ? reinterpret_cast<GTexture*>(&texture) : nullptr;
}

// No sky is loaded, and no visibility table: every part of every object is
// visible.
SkyDome* sky_Dome = nullptr;
int32_t render_TestVisibleBit(const DCB*, int32_t) { return 1; }

int32_t optics_IsActive() { return render_Fake.opticsActive; }
void optics_ReleaseViews() { fake_Record("optics_ReleaseViews"); }
void optics_ReleaseDeviceObjects() { fake_Record("optics_ReleaseDeviceObjects"); }
void optics_CreateDeviceObjects() { fake_Record("optics_CreateDeviceObjects"); }
void wake_ReleaseTextures() { fake_Record("wake_ReleaseTextures"); }
void wake_ReleaseBuffers() { fake_Record("wake_ReleaseBuffers"); }
void wake_CreateDeviceObjects() { fake_Record("wake_CreateDeviceObjects"); }
void water_ReleaseSurface() { fake_Record("water_ReleaseSurface"); }
void water_ReleaseSurfaceTexture() { fake_Record("water_ReleaseSurfaceTexture"); }
void water_ReleaseDeviceObjects() { fake_Record("water_ReleaseDeviceObjects"); }
void water_CreateDeviceObjects() { fake_Record("water_CreateDeviceObjects"); }
void scar_Reset() { fake_Record("scar_Reset"); }
void scar_ReleaseDeviceObjects() { fake_Record("scar_ReleaseDeviceObjects"); }
void scar_CreateDeviceObjects() { fake_Record("scar_CreateDeviceObjects"); }
void shadow_ReleaseDeviceObjects() { fake_Record("shadow_ReleaseDeviceObjects"); }
void shadow_RestoreDeviceObjects() { fake_Record("shadow_RestoreDeviceObjects"); }
void sky_DomeReleaseBuffers(SkyDome*) { fake_Record("sky_DomeReleaseBuffers"); }
void sky_DomeCreateBuffers(SkyDome*) { fake_Record("sky_DomeCreateBuffers"); }
void sky_ResetState() { fake_Record("sky_ResetState"); }
void weather_Step(int32_t x, int32_t y, int32_t z) { fake_Record("weather_Step(%i,%i,%i)", x, y, z); }
void weather_ClearDrops() { fake_Record("weather_ClearDrops"); }

void shadow_UpdateCaster(DCB*) { fake_Record("shadow_UpdateCaster"); }
void disturb_StepAll() { fake_Record("disturb_StepAll"); }
void wake_StepAll() { fake_Record("wake_StepAll"); }
float render_DestroyProgress(const DCB*) { return render_Fake.destroyProgress; }
// Objects are logged by index and not by address, which keeps the expected text the same from run
// to run.
void scar_RemoveObject(DCB* object) { fake_Record("scar_RemoveObject(%i)", dcb_GetIndex(object)); }
void shadow_RemoveCaster(DCB* object) { fake_Record("shadow_RemoveCaster(%i)", dcb_GetIndex(object)); }
