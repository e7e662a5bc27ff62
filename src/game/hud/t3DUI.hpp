#pragma once

// The HUD's 3D user-interface element, in its least form: a small scene (the element's scene
// file, whose default light lights it) rendered into a texture of the user interface (its
// "TexturePath"). Shown, it makes the render view on the screen with the engine's identity
// transform, clears it to half-transparent red while "Game_UI_3D_ShowBackground" is on, and
// joins the views of the shown elements; hidden, it leaves them. Main thread only.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/gfxscene/t3DUIRenderView.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <vector>

namespace Ekr::Gfx
{
class tScreen;
} // namespace Ekr::Gfx

namespace Gav::Gui
{
class t3DUI : public Ekr::tRefCounter
{
public:
    using tViewPtr = Ekr::tRefCounterPtr<Ekr::Gfx::t3DUIRenderView>;

    t3DUI(const Ekr::tResourcePtr& element, const Ekr::tFilePathPtr& texturePath);
    ~t3DUI() override;

    // A second show while shown changes nothing.
    void fShow(Ekr::Gfx::tScreen& screen);
    void fHide();
    bool fShown() const noexcept { return static_cast<bool>(mView); }
    Ekr::Gfx::t3DUIRenderView* fView() const noexcept { return mView.fGetRawPtr(); }

    // The clear colour of a new view: (1, 0, 0, 0.5) while the debug background is on.
    static Ekr::Math::tVec4f fBackgroundColor() noexcept;
    // The views of the shown elements, in the order they were shown.
    static const std::vector<tViewPtr>& fShownViews() noexcept;

private:
    Ekr::tResourcePtr mElement;
    Ekr::tFilePathPtr mTexturePath;
    tViewPtr mView;
};
} // namespace Gav::Gui
