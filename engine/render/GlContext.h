#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wp {

// An OpenGL ES 3 context without a window (EGL's surfaceless platform: the GPU's render node, or
// Mesa's llvmpipe on a machine without one), current on a thread of its own. The window's
// SDL_Renderer may draw through GL on the main thread; keeping this context on another thread
// means neither ever finds the other's context current. Run hands work over and waits for it.
class GlContext {
public:
    // Nothing when there is no EGL display or no ES 3 context (Error says why).
    static std::unique_ptr<GlContext> Create(std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Runs work on the context's thread with the context current; returns when it is done.
    void Run(std::function<void()> work)
    {
        Start(std::move(work));
        Wait();
    }
    // The same in two halves: Start hands the work over, Wait returns once it is done. One piece
    // of work at a time.
    void Start(std::function<void()> work);
    void Wait();
    const std::string& Description() const { return _description; }

private:
    GlContext() = default;
    void Loop();

    void* _display { nullptr };
    void* _context { nullptr };
    std::string _description;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::function<void()> _work;
    bool _stop { false };
    bool _ready { false };
    bool _ok { false };
};

} // namespace wp
