#pragma once
#include "app/data/ChatHistoryItem.h"
#include "engine/core/Component.h"
#include "engine/core/DateTime.h"
#include "engine/core/Tween.h"
#include "engine/ui/UiRef.h"

#include <cstdint>
#include <string>

namespace wp {
class Button;
class Image;
class Object;
class Runtime;
class Text;
} // namespace wp

// One row of the chat list (and the content of the incoming-chat notification): avatar, name,
// unread badge and the time of the last message.
class ChatPreviewUIItem : public wp::Component {
public:
    wp::UiRef<wp::Image> _imgAvatar;
    wp::UiRef<wp::Object> _goOnlineStatus;
    wp::UiRef<wp::Object> _goNotRead;
    wp::UiRef<wp::Text> _txtName;
    wp::UiRef<wp::Text> _txtChatPreview;
    wp::UiRef<wp::Text> _txtChatTime;
    wp::UiRef<wp::Button> _button;

    bool HasData() const { return _hasData; }
    const ChatHistoryItem& Data() const { return _cachedData; }
    std::string CharName() const;

    // Shows the record (null: hides the row). A record whose character is not in the chat table is
    // hidden too, with an error line.
    void SetData(const ChatHistoryItem* data);
    void MarkAsRead();
    // Pops the row in: scale 0 → 1 over 0.5 s after 0.5 s, out-back.
    void Appear();

    // The time label: "h:mm tt" today, the day's short name within this Monday-to-Sunday week
    // (which on a Sunday is the week that starts tomorrow), else "d/M".
    static std::string FormatDateTime(const wp::DateTime& inputDate, const wp::DateTime& now);

    // The authored row.
    static wp::Object* Build(wp::Runtime& runtime, wp::Object* parent, const std::string& name);

protected:
    void OnEnable() override;

private:
    bool _hasData { false };
    int64_t _timeTick { 0 };
    ChatHistoryItem _cachedData {};
    wp::ScopedTween _appear;
};
