#pragma once

// An entity that keeps one text canvas per user on the point where its position shows in that
// user's viewport; the derived texts bake, colour and scale them. A text is hidden behind the
// camera, beyond the far plane, for a virtual viewport, or while the dev variable
// TrailerControls_RenderableCanvas_World2ScreenSpaceText_Show is off; a hidden text keeps its
// last position. Main thread only.

#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tText.hpp"
#include "engine/user/tUser.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;

class tWorldToScreenSpaceText : public Ekr::tEntity
{
public:
    using tUserList = std::vector<Ekr::tRefCounterPtr<Ekr::tUser>>;

    tWorldToScreenSpaceText() = default;
    ~tWorldToScreenSpaceText() override;

    // Joins the pre-render run list (nothing else of an entity's spawn).
    void fOnSpawn() override;
    void fOnDelete() override;
    void fPreRenderST(Ekr::f32) override { fProjectTexts(); }

    // Drops the present texts, then one per user in list order, each added to the frame.
    void fCreateTexts(const Ekr::tResourcePtr& font, const tUserList& users, Ekr::Gui::tCanvasFrame& frame);
    void fCreateText(const Ekr::tResourcePtr& font, Ekr::tUser* user, Ekr::Gui::tCanvasFrame& frame);
    // One more text, for the user.
    void fAddText(const Ekr::tResourcePtr& font, Ekr::tUser* user, Ekr::Gui::tCanvasFrame& frame);
    // A new text for the user: drop-shadowed, in the font, hidden until projected, clipped to
    // the user's viewport.
    static Ekr::tRefCounterPtr<Ekr::Gui::tText> fMakeText(const Ekr::tResourcePtr& font, Ekr::tUser* user);
    // Takes every text out of its frame and lets them go.
    void fRemoveTexts();
    void fProjectTexts();

    Ekr::u32 fTextCount() const noexcept { return static_cast<Ekr::u32>(mEntries.size()); }
    Ekr::Gui::tText& fText(Ekr::u32 index) const noexcept { return *mEntries[index].mText; }
    Ekr::tUser* fUser(Ekr::u32 index) const noexcept { return mEntries[index].mUser.fGetRawPtr(); }

    // Script class "WorldToScreenSpaceText" of the root table.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

protected:
    // The depth the texts are drawn at on their layer: the lower, the later (over the others).
    virtual Ekr::f32 fTextDepth() const { return 0.0f; }

    struct tEntry
    {
        Ekr::tRefCounterPtr<Ekr::Gui::tText> mText;
        Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    };
    std::vector<tEntry> mEntries;
};
} // namespace Ekr
