#pragma once

namespace wp {

// How the process's freed memory goes back to the system. glibc's allocator raises its mmap
// threshold each time a large block is freed, so after the first picture or decoded frame every
// later one is carved from the heap, where freeing it leaves a hole the process keeps: a walk
// through every screen held about 160 MB that way. A fixed threshold keeps blocks of 256 KiB and
// more (pictures, textures, frames, decoded sound) in mappings of their own, which go back the
// moment they are freed. Left alone, glibc also gives threads arenas of their own, up to eight per
// core; the decoder, encoder, loader and network threads each kept a few megabytes of freed small
// blocks in theirs (about 9 MB over the tour). Two arenas are shared by all threads instead, which
// these few threads do not contend for noticeably. Configure runs once per process (the runtime calls it); a no-op
// elsewhere than glibc.
class Allocator {
public:
    static constexpr int kLargeBlockBytes = 256 * 1024;
    static constexpr int kArenas = 2;
    static void Configure();

    // Small freed blocks leave whole free pages inside the heap that glibc only gives back from its
    // top. The runtime hands them all back once a second of real time (`malloc_trim`: about 0.1 ms,
    // a few ms after a screen with many objects went away); over the tour that is 4 MB less at
    // the peak.
    static constexpr double kReturnIntervalSeconds = 1.0;
    static void ReturnFreedMemory();
};

} // namespace wp
