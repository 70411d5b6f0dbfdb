#pragma once
#include "app/shell/SceneNames.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRef.h"

#include <memory>
#include <string>

// Runs in the loading scene: animates the progress bar and the percentage text, loads the home
// scene in the background with its activation held back, gives the app-open ad its chance and
// then switches to the home scene.
class LoadingControl : public wp::Component {
public:
    float _loadingDuration { 3 };
    SceneNames _targetScene { SceneNames::Home_Wobblepop_AR };
    wp::UiRef<wp::Text> _loadingText;
    wp::UiRef<wp::Image> _loadingFillImage;
    std::shared_ptr<wp::AsyncOperation> async;

    // Starts the loading sequence for any scene name and duration.
    void LoadScene(std::string id, float time);

protected:
    void Start() override;

private:
    wp::Routine LoadingSequence(std::string id, float duration);
    void OnAppOpenDone();
    void SetProgressText(int percent);
    int _counter { 0 };
    bool _released { false };
};
