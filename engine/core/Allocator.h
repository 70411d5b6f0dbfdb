#pragma once

namespace wp {

// How the process's freed memory goes back to the system. glibc's allocator raises its mmap
// threshold each time a large block is freed, so after the first picture or decoded frame every
// later one is carved from the heap, where freeing it leaves a hole the process keeps: a walk
// through every screen held about 160 MB that way. A fixed threshold keeps blocks of 256 KiB and
// more (pictures, textures, frames, decoded sound) in mappings of their own, which go back the
// moment they are freed. Configure runs once per process (the runtime calls it); a no-op
// elsewhere than glibc.
class Allocator {
public:
    static constexpr int kLargeBlockBytes = 256 * 1024;
    static void Configure();
};

} // namespace wp
