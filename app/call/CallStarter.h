#pragma once
#include "app/data/CallVideoConfigItem.h"

#include <functional>

// The start of a call from a caller, for the call list and the conversation alike: picks one of
// the caller's clips and makes sure it is in the store, fetching it when missing, before the
// call popup may open.
class CallStarter {
public:
    using Ready = std::function<void(const CallVideoConfigItem& record)>;
    using Failed = std::function<void()>;

    // The chosen clip goes into record's CurrentClipName (and tableEntry's, when given, so the
    // table remembers it). ready gets the record once the clip is stored: at once when it already
    // is, or later on the main thread. A caller without clips or a fetch that fails is logged and
    // goes to failed instead. Callers wrap both in their WhileAlive.
    static void FetchClip(CallVideoConfigItem record, CallVideoConfigItem* tableEntry, Ready ready, Failed failed);
};
