/*
 * Opens one off-screen EGL context at a time and starts the layer in it through the proc lookup.
 * Display, surface and context live in file-level handles, filled in that order by openEglContext
 * and released by closeEglContext. A failed step goes through the same close, so the handles are
 * reset and opening can be tried again. Close an open context before opening another, since the
 * handles are overwritten.
 */
#include "engine/gl1/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "engine/gl1/gl1.h"

namespace gl1 {
namespace {

// The EGL_NO_ values mark what is not open; closeEglContext relies on them to release only what
// exists.
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
EGLSurface surface = EGL_NO_SURFACE;

void* lookup(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// Mesa's surfaceless platform needs no display server; without it the default display.
EGLDisplay openDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay != nullptr) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A surfaceless display that does not initialize falls through to the default one below.
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) == EGL_TRUE) return d;
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr) == EGL_TRUE) return d;
    return EGL_NO_DISPLAY;
}

bool fail(const char* what) {
    // The error is read before closing, because the EGL calls made there would replace it.
    std::fprintf(stderr, "gl1: %s (EGL error 0x%x)\n", what, static_cast<unsigned>(eglGetError()));
    closeEglContext();
    return false;
}

}  // namespace

bool openEglContext(int width, int height) {
    display = openDisplay();
    if (display == EGL_NO_DISPLAY) return fail("no EGL display");
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) return fail("EGL offers no OpenGL ES");
    // The colour buffer has no alpha, as the frames the layer is compared with
    // (Mesa's default visual): GL_DST_ALPHA then reads 1. EGL sorts deeper
    // buffers first, so the configuration is picked here rather than by EGL.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                       EGL_NONE};
    EGLConfig configs[64];
    EGLint found = 0;
    EGLConfig config = nullptr;
    if (eglChooseConfig(display, configAttributes, configs, 64, &found) == EGL_TRUE) {
        for (EGLint i = 0; i < found && config == nullptr; ++i) {
            EGLint red = 0, alpha = 0, depth = 0;
            eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &red);
            eglGetConfigAttrib(display, configs[i], EGL_ALPHA_SIZE, &alpha);
            eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
            // The sizes requested above are minimums, so a configuration with 8 alpha bits or
            // 32-bit depth can be among the results; the exact match rejects it. Only the first 64
            // results are looked at.
            if (red == 8 && alpha == 0 && depth == 24) config = configs[i];
        }
    }
    if (config == nullptr) return fail("no EGL configuration with GLES 3, 8-bit RGB without alpha and 24-bit depth");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return fail("cannot create the off-screen surface");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail("cannot create a GLES 3 context");
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) return fail("cannot make the context current");
    // init builds shaders and queries GL state, so the context must already be current. It prints
    // its own reason on failure, hence no fail() here.
    if (!init(lookup)) {
        closeEglContext();
        return false;
    }
    return true;
}

void closeEglContext() {
    if (display == EGL_NO_DISPLAY) return;
    if (context != EGL_NO_CONTEXT) {
        // The layer deletes its GL objects here, which needs the context still current, so this
        // comes before the context is released and destroyed.
        shutdown();
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
    display = EGL_NO_DISPLAY;
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
}

}  // namespace gl1
