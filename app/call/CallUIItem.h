#pragma once
#include "app/data/CallVideoConfigItem.h"
#include "engine/core/Component.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
    // The clock beside the call control (unlocked callers only), the planned time under it while
    // a call is planned, and the mark of a planned call that went unanswered.
    wp::UiRef<wp::Button> _btnSchedule;
    wp::UiRef<wp::Object> _goScheduled;
    wp::UiRef<wp::Text> _txtScheduled;
    wp::UiRef<wp::Object> _goMissed;

    // With no record the row is hidden. Otherwise shows the row with the record's picture and
    // name, the lock as IsLocked() says, and binds the two buttons (earlier bindings replaced; a
    // missing action is simply not called).
    void SetData(const CallVideoConfigItem* data, RowAction onClick, RowAction onUnlocked);
    // The lock again, by the same rule as SetData (the unlocked list may have grown meanwhile).
    void Refresh();
    void Unlock();
    // Binds the clock button (earlier binding replaced).
    void SetScheduleAction(RowAction onSchedule);
    // The clock mark with the planned time ("14:35"), or none; the missed-call mark.
    void ShowScheduled(const std::optional<std::string>& time, bool missed);
    bool IsScheduledShown() const;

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
        std::shared_ptr<wp::GeneratedTexture> clock;
        std::shared_ptr<wp::GeneratedTexture> clockPlanned;
        std::shared_ptr<wp::GeneratedTexture> timePill;
        std::shared_ptr<wp::GeneratedTexture> missedPill;
    };
    static constexpr float kWidth = 980;
    static constexpr float kHeight = 216;
    static constexpr int kClockSize = 112;
    static constexpr float kClockX = kWidth - 28 - 200 - kClockSize - 12;
    static Look MakeLook();
    static wp::Object* Build(wp::Object* parent, const Look& look);

private:
    void ShowLock(bool show);

    std::optional<CallVideoConfigItem> _cachedData;
    std::shared_ptr<wp::GeneratedTexture> _clock;
    std::shared_ptr<wp::GeneratedTexture> _clockPlanned;
    bool _connecting { false };
};
