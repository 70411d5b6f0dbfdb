#pragma once
#include "engine/core/Component.h"
#include "engine/platform/Localization.h"
#include "engine/ui/UiRef.h"

#include <string>

namespace wp {
class Text;
}

// Shows the localised text of a key on the Text widget of its object and follows language
// changes. Unless a custom key is set, the key is the widget's authored text when the component
// is created, so a view template writes the key as the text ("settings_title").
class LocalizeText : public wp::Component {
public:
    // Uses key from now on, instead of the authored text, and shows its text at once.
    void SetKey(std::string key);
    const std::string& Key() const { return _key; }
    bool HasCustomKey() const { return _hasCustomKey; }

    // Sets the widget's text to the current language's text of the key.
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    wp::Localization* Service() const;

    wp::UiRef<wp::Text> _txtLocalize;
    bool _hasCustomKey { false };
    std::string _key;
    // The service subscribed to, and the subscription.
    wp::Localization* _subscribed { nullptr };
    wp::Localization::ListenerId _subscription { 0 };
};
