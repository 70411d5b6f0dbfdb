#include "app/tour/TourSteps.h"

void TourChat(TourDriver& tour)
{
    // A call armed by the call walk rings first, so the conversation is not interrupted.
    for (int i = 0; i < 120 && !tour.DeclineIncomingCall(); ++i)
        tour.Advance(0.25);
    if (!tour.Tap("//HomeScreen//ClickChat"))
        return;
    tour.Advance(0.5);
    tour.CloseAd();
    tour.Advance(1.5);
    // The random call's wait is put off while a popup or an ad is up, so it may ring only now:
    // declined, the user goes back to the chat list.
    for (int i = 0; i < 3 && (tour.DeclineIncomingCall() || !tour.Showing("screens", "ChatScreen")); ++i) {
        tour.Tap("//HomeScreen//ClickChat");
        tour.Advance(0.5);
        tour.CloseAd();
        tour.Advance(1.5);
    }
    tour.Shot("chat-list", "Chat on the home screen: the conversations.");

    // The first conversation: its history, the suggestions, then a tapped line being answered.
    if (tour.Tap("//ChatScreen//_listContainer/_cellItem (0)")) {
        tour.Advance(0.5);
        tour.CloseAd();
        tour.Advance(1);
        tour.Shot("chat-conversation", "The first conversation opened: its history and the lines to send.");
        if (tour.Tap("//_selectionContainer/_middleChatBox (0)/_txtBorder")) {
            tour.Advance(0.8);
            tour.Shot("chat-typing", "A suggested line tapped: it is sent and the friend is typing.");
            tour.Advance(1.5);
            tour.Shot("chat-answered", "A moment later: the friend's answer has arrived.");
        }
        tour.Tap("//_goSubContent//_btnBack");
        tour.Advance(0.5);
        tour.CloseAd();
        tour.Advance(1);
    }
    tour.Tap("//_goMainContent//_btnBack");
    tour.Advance(0.5);
    tour.CloseAd();
    tour.Advance(1);

    // The next scripted message arrives while the home screen shows: the note slides in. A call
    // that rings meanwhile is declined, so the picture shows the note and not the ringing phone.
    for (int i = 0; i < 80 && !tour.Visible("//ChatNotificationPopup/_chatRect"); ++i)
        if (!tour.DeclineIncomingCall())
            tour.Advance(0.25);
    tour.Advance(0.3);
    tour.DeclineIncomingCall();
    tour.Shot("chat-notification", "Back on the home screen, the next message arrives: its note slides in at the top.");
    tour.Advance(3);
}
