#pragma once
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <memory>
#include <optional>

namespace wp {
class Button;
class Image;
class Object;
class GeneratedTexture;
class Runtime;
class Text;
} // namespace wp

// One row of the call list: the caller's picture and name, a call button, and over them a lock
// with an unlock button for callers that must be unlocked by a rewarded ad first.
class CallUIItem : public wp::Component {
public:
    using RowAction = std::function<void(CallUIItem*)>;

    wp::UiRef<wp::Image> _imgAvatar;
    wp::UiRef<wp::Text> _txtName;
    wp::UiRef<wp::Object> _goLock;
    wp::UiRef<wp::Button> _btnUnlock;
    wp::UiRef<wp::Button> _btnCall;

    // With no record the row is hidden. Otherwise shows the row with the record's picture and
    // name, the lock as IsLocked() says, and binds the two buttons (earlier bindings replaced; a
    // missing action is simply not called).
    void SetData(const CallVideoConfigItem* data, RowAction onClick, RowAction onUnlocked);
    // The lock again, by the same rule as SetData (the unlocked list may have grown meanwhile).
    void Refresh();
    void Unlock();

    // While the caller's clip is on its way the call caption says "Connecting…" (in the user's
    // language), so a tap that starts a download is seen to do something.
    void ShowConnecting(bool connecting);
    bool IsConnectingShown() const { return _connecting; }

    const std::optional<CallVideoConfigItem>& Data() const { return _cachedData; }
    bool IsLockShown() const;
    // The record needs an ad first and the user has not unlocked it yet.
    static bool IsLocked(const CallVideoConfigItem& data);

    // The row template (named "_cellItem" by the screen that holds it). The card and the lock's
    // shade are drawn once and shared by every copy.
    struct Look {
        std::shared_ptr<wp::GeneratedTexture> card;
        std::shared_ptr<wp::GeneratedTexture> lockShade;
        std::shared_ptr<wp::GeneratedTexture> callPill;
        std::shared_ptr<wp::GeneratedTexture> unlockPill;
    };
    static constexpr float kWidth = 980;
    static constexpr float kHeight = 216;
    static Look MakeLook();
    static wp::Object* Build(wp::Object* parent, const Look& look);

private:
    void ShowLock(bool show);

    std::optional<CallVideoConfigItem> _cachedData;
    bool _connecting { false };
};
