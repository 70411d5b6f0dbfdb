#pragma once

namespace wp {
class Object;
class Runtime;
} // namespace wp

// The authored layouts of the chat: the chat screen with its list and conversation halves
// ("Prefabs/ChatScreen") and the incoming-chat notification ("Prefabs/ChatNotificationPopup").
class ChatScreenView {
public:
    static constexpr const char* kPath = "Prefabs/ChatScreen";
    static constexpr const char* kNotificationPath = "Prefabs/ChatNotificationPopup";
    static void Register(wp::Runtime& runtime);
    static wp::Object* Build(wp::Object* parent);
    static wp::Object* BuildNotification(wp::Object* parent);
};
