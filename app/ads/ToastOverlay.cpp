/*
 * Shows queued toasts one after another on a single reusable note. Show adds to the queue and
 * starts ShowNext only when _current is empty; from then on each delayed call runs ShowNext again
 * until the queue is used up and the note is hidden. Note creates the canvas on first use.
 */
#include "app/ads/ToastOverlay.h"

#include "app/ads/HouseAdViews.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ToastOverlay::ToastOverlay(wp::Runtime& runtime)
    : _runtime(runtime)
{
}

void ToastOverlay::Show(const std::string& text, wp::ToastDuration duration)
{
    _runtime.Events().Emit("toast", { { "text", text } });
    _queue.push_back({ text, duration });
    if (_current.empty())
        ShowNext();
}

wp::Object* ToastOverlay::Note()
{
    auto canvas = _canvas.lock();
    // The canvas is held weakly, so it can vanish between toasts; it is then built again with a
    // fresh note.
    if (!canvas || canvas->IsDestroyed()) {
        auto* root = HouseAdViews::BuildCanvas(_runtime, CanvasName, HouseAdViews::ToastsSortingOrder);
        wp::Object* note = _runtime.CreateObject(NoteName, root);
        // Anchors and pivot sit at the bottom centre, so the note spans 220 to 350 above the
        // canvas's lower edge.
        auto& t = note->GetTransform();
        t.anchorMin = { 0.5f, 0 };
        t.anchorMax = { 0.5f, 0 };
        t.pivot = { 0.5f, 0 };
        t.anchoredPosition = { 0, 220 };
        t.sizeDelta = { 880, 130 };
        auto* panel = note->AddComponent<wp::Image>();
        panel->SetColor({ 0.16f, 0.16f, 0.18f, 0.92f });
        // A toast never takes a touch meant for the app.
        panel->SetRaycastTarget(false);
        wp::Object* label = _runtime.CreateObject("Text", note);
        label->GetTransform().StretchToParent();
        auto* text = label->AddComponent<wp::Text>();
        text->SetFontSize(42);
        text->SetAlignment(wp::TextAnchor::MiddleCenter);
        text->SetRaycastTarget(false);
        note->SetActive(false);
        _canvas = root->Weak();
        return note;
    }
    return canvas->FindChild(NoteName);
}

void ToastOverlay::ShowNext()
{
    wp::Object* note = Note();
    if (_queue.empty()) {
        _current.clear();
        if (note)
            note->SetActive(false);
        return;
    }
    // The toast leaves the queue as it is shown, so Waiting does not count it. Two short toasts
    // requested together run from 0 to 2 s and 2 to 4 s, and the call at 4 s hides the note.
    Pending next = std::move(_queue.front());
    _queue.pop_front();
    _current = next.text;
    if (note) {
        if (auto* label = note->FindChild("Text"))
            if (auto* text = label->GetComponent<wp::Text>())
                text->SetText(next.text);
        note->SetActive(true);
    }
    double seconds = next.duration == wp::ToastDuration::Long ? LongSeconds : ShortSeconds;
    _timer = _runtime.Tweens().DelayedCall(static_cast<float>(seconds), [this] { ShowNext(); }, wp::Clock::Real);
}
