#pragma once
#include "engine/platform/Reachability.h"

#include <atomic>
#include <thread>

typedef struct _GMainLoop GMainLoop;
typedef struct _GMainContext GMainContext;

namespace wp {

// The desktop's reachability from GIO's network monitor: no network → not reachable, a metered
// connection → carrier data, anything else → local area network. The monitor runs on a thread
// of its own with its own main context; its "network-changed" signal updates a cached value, so
// the frame only reads an atomic and never probes the network.
class GioReachability : public Reachability {
public:
    GioReachability();
    ~GioReachability() override;
    GioReachability(const GioReachability&) = delete;
    GioReachability& operator=(const GioReachability&) = delete;

    NetworkReachability Status() const override { return _status.load(); }

private:
    void Run();
    std::atomic<NetworkReachability> _status { NetworkReachability::ViaLocalArea };
    GMainContext* _context { nullptr };
    GMainLoop* _loop { nullptr };
    std::thread _thread;
};

} // namespace wp
