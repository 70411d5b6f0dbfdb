/*
 * Chooses a clip for a caller and reports through ready once it is in the store, downloading it
 * first when it is missing, or through failed.
 */
#include "app/call/CallStarter.h"

#include "app/video/DownloadManager.h"
#include "engine/core/Log.h"

#include <string>
#include <utility>

void CallStarter::FetchClip(CallVideoConfigItem record, CallVideoConfigItem* tableEntry, Ready ready, Failed failed)
{
    if (record.ClipName.empty()) {
        wp::Log::Error("Caller {} has no clip: the call is abandoned", record.Name);
        // failed, like ready for a stored clip, can run before FetchClip returns, so callers must
        // have their state set up beforehand.
        failed();
        return;
    }
    const std::string clip = record.GetRandomClipName();
    record.CurrentClipName = clip;
    if (tableEntry)
        tableEntry->CurrentClipName = clip;

    auto* store = &DownloadManager::Get();
    if (store->IsFileExist(clip)) {
        ready(record);
        return;
    }
    // The clip travels with the callback, so nothing that happens meanwhile can swap it.
    store->DownloadFile(clip, [record = std::move(record), clip, ready = std::move(ready), failed = std::move(failed)](bool ok) {
        // A reported success is not enough: ready promises a stored clip, so the store is asked
        // again.
        if (!ok || !DownloadManager::Get().IsFileExist(clip)) {
            wp::Log::Error("Download {} failed", clip);
            failed();
            return;
        }
        ready(record);
    });
}
