#include "engine/backends/sdl/GioReachability.h"

#include "engine/core/Log.h"

#include <gio/gio.h>

namespace wp {

namespace {

NetworkReachability Read(GNetworkMonitor* monitor)
{
    if (!g_network_monitor_get_network_available(monitor))
        return NetworkReachability::NotReachable;
    return g_network_monitor_get_network_metered(monitor) ? NetworkReachability::ViaCarrierData
                                                          : NetworkReachability::ViaLocalArea;
}

struct SignalTarget {
    std::atomic<NetworkReachability>* status;
};

void OnNetworkChanged(GNetworkMonitor* monitor, gboolean, gpointer data)
{
    auto* target = static_cast<SignalTarget*>(data);
    NetworkReachability now = Read(monitor);
    if (target->status->exchange(now) != now)
        Log::Info("Network reachability is now {}", static_cast<int>(now));
}

} // namespace

GioReachability::GioReachability()
{
    _context = g_main_context_new();
    _loop = g_main_loop_new(_context, FALSE);
    _thread = std::thread([this] { Run(); });
}

GioReachability::~GioReachability()
{
    // Quitting from a source of the loop's own context cannot be lost, whether or not the loop
    // is already running.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        _loop, nullptr);
    g_source_attach(quit, _context);
    g_source_unref(quit);
    if (_thread.joinable())
        _thread.join();
    g_main_loop_unref(_loop);
    g_main_context_unref(_context);
}

void GioReachability::Run()
{
    // Signals of the default monitor arrive in the main context that is the thread's default
    // when the monitor is first asked for: ours, so the app's thread never has to run GLib.
    g_main_context_push_thread_default(_context);
    GNetworkMonitor* monitor = g_network_monitor_get_default();
    SignalTarget target { &_status };
    gulong handler = 0;
    if (monitor) {
        _status = Read(monitor);
        handler = g_signal_connect(monitor, "network-changed", G_CALLBACK(OnNetworkChanged), &target);
    } else {
        Log::Warning("No network monitor on this desktop: the app takes the network as reachable");
    }
    g_main_loop_run(_loop);
    if (monitor && handler)
        g_signal_handler_disconnect(monitor, handler);
    g_main_context_pop_thread_default(_context);
}

} // namespace wp
