/*
 * Keeps a view's canvas group and its showing flag in step, so each operation changes both
 * together. OnInit has to come first, since OnShow and OnHide use the group it finds or adds.
 */
#include "app/shell/UIBase.h"

#include "app/shell/FrameWorkUtility.h"
#include "app/shell/UIManager.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

void UIBase::OnInit(UIManager* uiManager)
{
    _canvasGroup = GetObject()->GetComponent<wp::CanvasGroup>();
    if (!_canvasGroup)
        _canvasGroup = GetObject()->AddComponent<wp::CanvasGroup>();
    _uiManager = uiManager;
    FrameWorkUtility::SetActive(_canvasGroup, false);
    _isShowing = false;
}

void UIBase::OnShow()
{
    FrameWorkUtility::SetActive(_canvasGroup, true);
    _isShowing = true;
}

void UIBase::OnHide()
{
    FrameWorkUtility::SetActive(_canvasGroup, false);
    _isShowing = false;
}

// Works before OnInit, as it needs only the object's type; UIManager relies on that when
// registering views.
std::string UIBase::GetName() const
{
    // The dynamic type's name, written with dots like wp::TypeName.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The returned buffer is malloc'ed, so it is copied into s and then freed.
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : mangled;
    std::free(d);
    for (size_t p; (p = s.find("::")) != std::string::npos;)
        s.replace(p, 2, ".");
    return s;
}
