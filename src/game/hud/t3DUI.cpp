#include "game/hud/t3DUI.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/gfx/screen/tScreen.hpp"

#include <algorithm>

namespace Gav::Gui
{
namespace
{
Ekr::tDevVarBool gShowBackground("Game_UI_3D_ShowBackground", false);

std::vector<t3DUI::tViewPtr>& fViews() noexcept
{
    // Never destroyed: elements may go after the statics.
    static auto* const views = new std::vector<t3DUI::tViewPtr>();
    return *views;
}
} // namespace

t3DUI::t3DUI(const Ekr::tResourcePtr& element, const Ekr::tFilePathPtr& texturePath)
    : mElement(element), mTexturePath(texturePath)
{
}

t3DUI::~t3DUI()
{
    fHide();
}

Ekr::Math::tVec4f t3DUI::fBackgroundColor() noexcept
{
    return gShowBackground ? Ekr::Math::tVec4f(1.0f, 0.0f, 0.0f, 0.5f)
                           : Ekr::Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f);
}

const std::vector<t3DUI::tViewPtr>& t3DUI::fShownViews() noexcept
{
    return fViews();
}

void t3DUI::fShow(Ekr::Gfx::tScreen& screen)
{
    if (mView)
    {
        return;
    }
    mView = new Ekr::Gfx::t3DUIRenderView();
    mView->fSetup(screen, mElement, Ekr::Math::tMat3f::cIdentity, mTexturePath);
    mView->mBackgroundColor = fBackgroundColor();
    fViews().push_back(mView);
}

void t3DUI::fHide()
{
    if (!mView)
    {
        return;
    }
    std::vector<tViewPtr>& views = fViews();
    views.erase(std::remove(views.begin(), views.end(), mView), views.end());
    mView.fRelease();
}
} // namespace Gav::Gui
