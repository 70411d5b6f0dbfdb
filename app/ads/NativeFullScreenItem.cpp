#include "app/ads/NativeFullScreenItem.h"

#include "app/ads/MRECCollapManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

void NativeFullScreenItem::Start()
{
    for (wp::Button* button : { _closeBtn.Get(), _closeBtnTimeout.Get() }) {
        if (!button)
            continue;
        Own(button->onClick.AddListener([this] { Close(); }));
        button->GetObject()->SetActive(false);
    }
    _buttonsTimer = After(CloseButtonsAfterSeconds, [this] { ShowButtons(); }, wp::Clock::Real);
    // The view covers the screen: the collapsible MREC must not open over it.
    if (MRECCollapManager* collap = MRECCollapManager::Find())
        collap->HideAndStopCollap();
}

void NativeFullScreenItem::ShowButtons()
{
    for (wp::Button* button : { _closeBtn.Get(), _closeBtnTimeout.Get() })
        if (button)
            button->GetObject()->SetActive(true);
}

void NativeFullScreenItem::Close()
{
    if (_closed)
        return;
    _closed = true;
    _buttonsTimer.Kill();
    GetObject()->SetActive(false);
    // Log readers look for this error-level progress line, marks and all.
    wp::Log::Error("==== CloseAction ({} callback{})", CloseAction.size(), CloseAction.size() == 1 ? "" : "s");
    // Taken first: a callback may open another view, which gets callbacks of its own.
    auto actions = std::move(CloseAction);
    CloseAction.clear();
    for (auto& action : actions)
        if (action)
            action();
    if (onClosed)
        onClosed();
}
