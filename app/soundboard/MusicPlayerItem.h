#pragma once
#include "app/data/AudioClipContent.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiRef.h"

#include <functional>
#include <optional>

namespace wp {
class Button;
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

namespace MusicPlayerSpace {

// One entry of the sound board: icon, name, the ad badge while it is locked, and the highlight
// of the chosen entry. A tap on a locked entry asks for a rewarded ad and unlocks the entry for
// good when the reward comes; a tap on an unlocked one goes through the "select_sound"
// interstitial. Either way the screen's callback then plays it.
class MusicPlayerItem : public wp::Component {
public:
    using OnSelect = std::function<void(MusicPlayerItem*)>;

    static constexpr wp::Color kSelectedColor { 1.f, 0.92156863f, 0.015686275f, 1.f };
    static constexpr wp::Color kNormalColor { 1.f, 1.f, 1.f, 1.f };

    wp::UiRef<wp::Image> _bgImage;
    wp::UiRef<wp::Image> _iconImage;
    wp::UiRef<wp::Text> _nameText;
    wp::UiRef<wp::Button> _selectButton;
    wp::UiRef<wp::Object> _adGo;

    void SetData(const AudioClipContent& content, OnSelect onMusicItemClicked);
    void Selected(bool selected);
    const std::optional<AudioClipContent>& Content() const { return _content; }

    // Unlocked for this user: free in the table, or bought with a rewarded ad. A free entry
    // counts even when an older stored record's unlock list lacks it.
    bool _isUnlocked() const;
    // true unlocks the entry (saved at once); false changes nothing.
    void _isUnlocked(bool unlocked);

    void OnSelectButtonClicked();

    // The row template.
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent);

private:
    void Choose();

    OnSelect _onSelect;
    std::optional<AudioClipContent> _content;
    bool _listening { false };
};

// Whether the entry can be played by this user (see MusicPlayerItem::_isUnlocked).
bool IsEntryUnlocked(const AudioClipContent& content);

} // namespace MusicPlayerSpace
