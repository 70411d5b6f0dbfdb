#include "app/shell/LocalizeText.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"

wp::Localization* LocalizeText::Service() const
{
    return GetRuntime().GetServices().Find<wp::Localization>();
}

void LocalizeText::Awake()
{
    _txtLocalize = GetObject()->GetComponent<wp::Text>();
    if (!_hasCustomKey && _txtLocalize)
        _key = _txtLocalize->GetText();
    if (auto* service = Service()) {
        _subscribed = service;
        _subscription = service->SubscribeLanguageChanged(WhileAlive([this] { Refresh(); }));
    }
    // Glyphs missing from a font are drawn by the renderer in the text's own style, so there is
    // no per-font material to carry over here.
}

void LocalizeText::OnEnable()
{
    Refresh();
}

void LocalizeText::OnDestroy()
{
    // Only while the service that was subscribed to is still the runtime's.
    if (_subscribed && Service() == _subscribed)
        _subscribed->UnsubscribeLanguageChanged(_subscription);
    _subscribed = nullptr;
}

void LocalizeText::SetKey(std::string key)
{
    _hasCustomKey = true;
    _key = std::move(key);
    Refresh();
}

void LocalizeText::Refresh()
{
    if (!_txtLocalize)
        _txtLocalize = GetObject()->GetComponent<wp::Text>();
    if (!_txtLocalize)
        return;
    if (auto* service = Service())
        _txtLocalize->SetText(service->Translate(_key));
}
