#include "engine/render/GlContext.h"

#include "engine/core/Log.h"

#include <epoxy/egl.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <sched.h>

namespace wp {

namespace {
    // Mesa's llvmpipe draws on worker threads of its own, one per CPU by default. With two CPUs
    // or fewer they take the core the main thread needs while the GL thread draws the next frame
    // (measured on 2 cores: a window's AR frame p99 1.9 / 3.0 ms at 540x960 / 1080x1920 without
    // them, 6.6 / 9.6 ms with two); the GL thread then draws by itself. A value set by the user
    // stands. Read once, when the display is made.
    void ChooseSoftwareThreads()
    {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        if (std::getenv("LP_NUM_THREADS") || sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) > 2)
            return;
        ::setenv("LP_NUM_THREADS", "0", 0);
    }

    // One display for the process: eglTerminate would end it for every context at once.
    EGLDisplay SharedDisplay(std::string& error)
    {
        static std::once_flag once;
        static EGLDisplay display = EGL_NO_DISPLAY;
        static std::string why;
        std::call_once(once, [] {
            ChooseSoftwareThreads();
            // The extension entry point: libepoxy resolves the core one only once a display exists.
            EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
                why = fmt::format("no surfaceless EGL display (EGL error {:#x})", eglGetError());
                return;
            }
            display = d;
        });
        error = why;
        return display;
    }
}

std::unique_ptr<GlContext> GlContext::Create(std::string& error)
{
    EGLDisplay display = SharedDisplay(error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    std::unique_ptr<GlContext> gl(new GlContext());
    gl->_display = display;
    gl->_thread = std::thread([raw = gl.get()] { raw->Loop(); });
    std::unique_lock lock(gl->_mutex);
    gl->_done.wait(lock, [&] { return gl->_ready; });
    if (!gl->_ok) {
        error = gl->_description;
        lock.unlock();
        return nullptr; // the destructor ends the thread
    }
    return gl;
}

void GlContext::Loop()
{
    EGLDisplay display = _display;
    bool ok = eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE };
    // Rendering goes into framebuffer objects only: no config, no surface.
    EGLContext context = ok ? eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes) : EGL_NO_CONTEXT;
    ok = context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    {
        std::lock_guard lock(_mutex);
        _context = context;
        _ok = ok;
        _description = ok ? fmt::format("{} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                          : fmt::format("no OpenGL ES 3 context (EGL error {:#x})", eglGetError());
        _ready = true;
    }
    _done.notify_all();
    while (ok) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stop || _work; });
            if (_stop)
                break;
            work = _work; // _work stays set while it runs: that is what Wait waits on
        }
        work();
        {
            std::lock_guard lock(_mutex);
            _work = nullptr;
        }
        _done.notify_all();
    }
    if (context != EGL_NO_CONTEXT) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
    }
    eglReleaseThread();
}

void GlContext::Start(std::function<void()> work)
{
    std::unique_lock lock(_mutex);
    _done.wait(lock, [&] { return !_work; });
    _work = std::move(work);
    _wake.notify_one();
}

void GlContext::Wait()
{
    std::unique_lock lock(_mutex);
    _done.wait(lock, [&] { return !_work; });
}

GlContext::~GlContext()
{
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    if (_thread.joinable())
        _thread.join();
}

} // namespace wp
