/*
 * Builds the AR object tree in one pass from the loaded content: camera, light, camera picture,
 * bound markers, then one hidden character for each table entry that has a model. The characters'
 * controllers share the same markers and camera, and their pointers go into the registry's list,
 * which is how CharacterManager later starts and shows them. The root is switched off last, and
 * the caller receives the raw pointers it still has to wire up.
 */
#include "app/ar/ARRoot.h"

#include "app/ar/ARContent.h"
#include "app/ar/CharacterDanceController.h"
#include "app/ar/CharacterManager.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera3D.h"
#include "engine/render/DirectionalLight.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

namespace {

// An empty object used only for its place. The controllers read its world position, so the bounds
// follow the root if that is moved.
wp::Object* Marker(wp::Runtime& rt, const char* name, wp::Object* parent, wp::Vec3 at)
{
    wp::Object* o = rt.CreateObject(name, parent);
    o->GetTransform().localPosition = at;
    return o;
}

} // namespace

ARRoot::Parts ARRoot::Build(wp::Runtime& rt)
{
    auto content = ARContent::Load(rt.GetPaths().contentPath);
    rt.GetServices().Provide<ARContent>(content);
    // A reference into the content, which the local shared pointer keeps alive to the end of this
    // function.
    const ARSceneConfig& scene = content->Scene;

    wp::Object* root = rt.CreateObject("ARRoot");
    wp::Object* eye = rt.CreateObject("ARCamera", root);
    eye->GetTransform().localPosition = scene.CameraPosition;
    eye->GetTransform().localEulerAngles = scene.CameraRotation;
    auto* camera = eye->AddComponent<wp::Camera3D>();
    camera->fieldOfView = scene.CameraFieldOfView;
    wp::Object* light = rt.CreateObject("Light", root);
    light->GetTransform().localEulerAngles = { 40, -25, 0 };
    auto* lamp = light->AddComponent<wp::DirectionalLight>();
    lamp->ambient = { 0.45f, 0.45f, 0.45f, 1 };
    // The characters stand on the floor the camera sees: their shadow sits them on it.
    lamp->groundShadow = true;

    // The camera picture lies behind everything the AR camera sees.
    wp::Object* pictureCanvas = rt.CreateObject("CameraCanvas", root);
    pictureCanvas->AddComponent<wp::Canvas>()->SetRenderMode(wp::CanvasRenderMode::Camera);
    wp::Object* preview = rt.CreateObject("_previewImage", pictureCanvas);
    preview->GetTransform().StretchToParent();
    auto* previewImage = preview->AddComponent<wp::RawImage>();
    previewImage->SetRaycastTarget(false);
    auto* fitter = preview->AddComponent<wp::AspectRatioFitter>();
    fitter->SetMode(wp::AspectMode::EnvelopeParent);
    // Starts at 9/16 = 0.5625; the fitter is handed back in Parts, so the caller can change the
    // ratio.
    fitter->SetAspectRatio(9.f / 16.f);

    wp::Object* minPos = Marker(rt, "_minPos", root, scene._minPos);
    wp::Object* maxPos = Marker(rt, "_maxPos", root, scene._maxPos);

    // Created without a parent, so switching the root off below does not switch off the registry.
    auto* manager = rt.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
    manager->_characterSaveConfig = std::make_unique<CharacterSaveConfig>(rt.Prefs());
    manager->_characterSaveConfig->_key = scene._key;
    wp::Object* characters = rt.CreateObject("Characters", root);
    for (const auto& entry : content->Characters->GetConfigs()) {
        auto it = content->Models.find(entry.CharacterType);
        // An entry whose model was not loaded gets neither an instance nor a place in the
        // registry's list.
        if (it == content->Models.end())
            continue;
        wp::Object* model = it->second.model.Instantiate(characters);
        model->SetName(std::string(ToString(entry.CharacterType)));
        model->GetTransform().localPosition = CharacterManager::kEntryPosition;
        model->GetTransform().localEulerAngles = { 0, 180, 0 }; // facing the camera
        auto* animator = model->AddComponent<wp::Animator>();
        for (const auto& state : it->second.states)
            animator->AddState(state);
        auto* controller = model->AddComponent<CharacterDanceController>();
        controller->_animator = animator;
        controller->_minPos = minPos;
        controller->_maxPos = maxPos;
        controller->_speed = scene._speed;
        controller->_camera = camera;
        // Hidden until CharacterManager::SetCharacterType picks it, so at most one character is on
        // show.
        model->SetActive(false);
        // The table is shared and const, so the controller pointer goes into a copy of the entry.
        Character3DContent placed = entry;
        placed.CharacterDanceController = controller;
        manager->_contents.push_back(placed);
    }

    root->SetActive(false);
    return { root, manager, previewImage, fitter, scene._videoLength };
}
