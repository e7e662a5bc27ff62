#pragma once

// The HUD's 3D user-interface element: a logic a script attaches to an entity to show a small
// scene as user interface. From the owner's spawn to its deletion the element keeps a 3D UI
// render view that renders into a target sized after the texture its "TexturePath" names,
// made with the identity transform and listed with the screen's 3D UI views; it is cleared to
// half-transparent red while "Game_UI_3D_ShowBackground" is on. An element without a path
// makes no view. Every live element is listed, in construction order, except that a removal
// moves the last one into the freed place. Main thread only.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/gfxscene/t3DUIRenderView.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav::Gui
{
class t3DUI : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    using tRenderItemPtr = Ekr::tRefCounterPtr<Ekr::Gfx::t3DUIRenderView>;

    t3DUI();
    ~t3DUI() override;

    Ekr::tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    // Makes the render view unless the path is null or empty.
    void fOnSpawn() override;
    // Takes the render view off the screen's list, then leaves the run lists.
    void fOnDelete() override;

    // A new render view over the application's screen (replacing any earlier one), listed with
    // the screen's. Without a screen nothing is made.
    void fCreateRenderItem();
    // Takes the view off the screen's list and lets it go; nothing happens without one.
    void fRemoveRenderItem();

    // Read at spawn: a change afterwards counts from the next spawn.
    const Ekr::tFilePathPtr& fTexturePath() const noexcept { return mTexturePath; }
    void fSetTexturePath(const Ekr::tFilePathPtr& path) noexcept { mTexturePath = path; }
    Ekr::Gfx::t3DUIRenderView* fRenderItem() const noexcept { return mRenderItem.fGetRawPtr(); }

    // The first live element with that path, else null.
    static t3DUI* fFind(const Ekr::tFilePathPtr& path) noexcept;
    static const std::vector<t3DUI*>& fAll() noexcept;

    // The clear colour of a new view: (1, 0, 0, 0.5) while the debug background is on.
    static Ekr::Math::tVec4f fBackgroundColor() noexcept;
    // The screen's 3D UI views, in the order they were made but for removals, which move the
    // last into the freed place.
    static const std::vector<tRenderItemPtr>& fRenderItems() noexcept;

    // Script class "t3DUI" of "Gui", made by script, with the property "TexturePath".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tFilePathPtr mTexturePath;
    tRenderItemPtr mRenderItem;
};
using t3DUIPtr = Ekr::tRefCounterPtr<t3DUI>;
} // namespace Gav::Gui
