// The headless context: Mesa's surfaceless EGL platform, no surface, an
// OpenGL 3.3 core context.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx8/gl/gl_context.h"

namespace gfx8::gl {

namespace {

// Matches a whole word of a space-separated list. strstr alone would also accept the front of a
// longer name, so a hit counts only when it starts the list or follows a space, and a space or the
// end comes after it. A null list, which eglQueryString returns on failure, holds no names.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return true;
    return false;
}

// Process lifetime: contexts share the one surfaceless display, which is
// initialised for the first and terminated with the last.
struct {
    EGLDisplay display = EGL_NO_DISPLAY;
    int users = 0;
} g_egl;

// Gives back one user. eglTerminate runs only when the count reaches 0, since it would invalidate
// the contexts that other objects still hold on the shared display.
void releaseDisplay() {
    if (--g_egl.users > 0) return;
    eglTerminate(g_egl.display);
    eglReleaseThread();
    g_egl.display = EGL_NO_DISPLAY;
}

// eglGetError clears the code it returns, so this has to run right after the failing call, before
// any other EGL call.
std::string eglFailure(const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    return line;
}

}  // namespace

void gl_ForceSoftwareRenderer() {
    // The last argument 0 leaves a value that the environment already holds, so a user's choice
    // wins. Both variables matter only if they are set before Mesa loads its driver.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
}

void gl_KeepDriverLoaded() {
    // RTLD_NODELETE keeps a library mapped even after its last dlclose, so the handles opened here
    // can be dropped without a matching close.
    void* egl = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    if (!egl) return;
    char origin[4096] = {};
    if (dlinfo(egl, RTLD_DI_ORIGIN, origin) != 0) return;
    const char* dirs = std::getenv("LIBGL_DRIVERS_PATH");
    // Takes the first directory of a colon-separated list, "/a:/b" giving "/a". An unset or empty
    // variable falls back to the dri directory beside the EGL library just opened.
    std::string dir = dirs && *dirs ? std::string(dirs).substr(0, std::string(dirs).find(':'))
                                    : std::string(origin) + "/dri";
    // A driver that is not there makes dlopen return null, which is ignored.
    for (const char* driver : {"swrast_dri.so", "kms_swrast_dri.so"})
        dlopen((dir + "/" + driver).c_str(), RTLD_NOW | RTLD_NODELETE);
    // RTLD_NOLOAD loads nothing new; it only pins the library if the process already has it.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
}

std::unique_ptr<EglSurfaceless> EglSurfaceless::Create(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *error = "EGL has no surfaceless platform";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *error = "eglGetPlatformDisplayEXT is missing";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        *error = eglFailure("eglGetPlatformDisplayEXT");
        return nullptr;
    }
    // Only the first user initialises the display. A failure here returns directly, because no
    // user has been counted yet and releaseDisplay must not run.
    if (g_egl.users == 0) {
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor)) {
            *error = eglFailure("eglInitialize");
            return nullptr;
        }
        g_egl.display = display;
    }
    ++g_egl.users;
    // Every failure from here on goes through this, to undo the count above. The argument is built
    // first, so eglFailure reads the error code before releaseDisplay can make further EGL calls.
    auto fail = [&](std::string why) {
        *error = std::move(why);
        releaseDisplay();
        return nullptr;
    };
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(extensions, "EGL_KHR_surfaceless_context")) return fail("no surfaceless contexts");
    if (!eglBindAPI(EGL_OPENGL_API)) return fail(eglFailure("eglBindAPI"));
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // Without this extension a context must name a config, so one that can render OpenGL is looked
    // up.
    if (!hasExtension(extensions, "EGL_KHR_no_config_context")) {
        const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, want, &config, 1, &count) || count < 1)
            return fail(eglFailure("eglChooseConfig"));
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return fail(eglFailure("eglCreateContext (OpenGL 3.3 core)"));
    // From here the object owns the context and its share of the display, so a failure must not
    // call fail as well, or the user would be given back twice.
    std::unique_ptr<EglSurfaceless> c(new EglSurfaceless);
    c->display_ = display;
    c->context_ = context;
    if (!c->MakeCurrent()) {
        *error = eglFailure("eglMakeCurrent");
        return nullptr;  // the destructor gives the display back
    }
    return c;
}

EglSurfaceless::~EglSurfaceless() {
    if (!display_) return;
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    releaseDisplay();
}

bool EglSurfaceless::MakeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EglSurfaceless::ReleaseCurrent() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace gfx8::gl
