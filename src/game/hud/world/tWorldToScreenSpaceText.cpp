/*
 * Projects one world position into the viewports of several users and moves a text canvas for each
 * of them there. A text is made hidden, added to a frame and listed with its user; the pre-render
 * pass then walks the list and places or hides each one. Replacing, deleting and destroying share
 * one removal step.
 */
#include "game/hud/world/tWorldToScreenSpaceText.hpp"

#include "game/hud/base/HudScriptClass.hpp"

#include "engine/scene/render/tViewport.hpp"
#include "engine/ui/canvas/CanvasDevVars.hpp"

namespace Ekr
{
// Covers an entity destroyed without fOnDelete; after fOnDelete the list is already empty and the
// loop does nothing.
tWorldToScreenSpaceText::~tWorldToScreenSpaceText()
{
    fRemoveTexts();
}

void tWorldToScreenSpaceText::fOnSpawn()
{
    fRunListInsert(Ekr::cRunListPreRenderST);
}

void tWorldToScreenSpaceText::fOnDelete()
{
    fRemoveTexts();
    tEntity::fOnDelete();
}

void tWorldToScreenSpaceText::fCreateTexts(const Ekr::tResourcePtr& font, const tUserList& users,
                                           Ekr::Gui::tCanvasFrame& frame)
{
    fRemoveTexts();
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : users)
    {
        fAddText(font, user.fGetRawPtr(), frame);
    }
}

void tWorldToScreenSpaceText::fCreateText(const Ekr::tResourcePtr& font, Ekr::tUser* user,
                                          Ekr::Gui::tCanvasFrame& frame)
{
    fRemoveTexts();
    fAddText(font, user, frame);
}

Ekr::tRefCounterPtr<Ekr::Gui::tText> tWorldToScreenSpaceText::fMakeText(const Ekr::tResourcePtr& font,
                                                                        Ekr::tUser* user)
{
    Ekr::tRefCounterPtr<Ekr::Gui::tText> text(new Ekr::Gui::tText(true));
    text->fSetFont(font);
    text->fSetInvisible(true);
    if (user != nullptr)
    {
        text->fSetScissorRect(user->fComputeViewportRect());
    }
    return text;
}

void tWorldToScreenSpaceText::fAddText(const Ekr::tResourcePtr& font, Ekr::tUser* user,
                                       Ekr::Gui::tCanvasFrame& frame)
{
    tEntry entry{fMakeText(font, user), Ekr::tRefCounterPtr<Ekr::tUser>(user)};
    frame.fAddChild(entry.mText.fGetRawPtr());
    mEntries.push_back(std::move(entry));
}

void tWorldToScreenSpaceText::fRemoveTexts()
{
    for (const tEntry& entry : mEntries)
    {
        // The frame has the text as a child, so clearing the list alone would leave it there.
        entry.mText->fRemoveFromParent();
    }
    mEntries.clear();
}

void tWorldToScreenSpaceText::fProjectTexts()
{
    const Ekr::Math::tVec3f position = fGetPosition();
    for (const tEntry& entry : mEntries)
    {
        Ekr::tUser* const user = entry.mUser.fGetRawPtr();
        bool shown = false;
        // The order matters: the user and then its viewport are checked for null before the
        // viewport is used.
        if (CanvasDevVars::gWorldToScreenSpaceTextShow && user != nullptr && user->fViewport() != nullptr &&
            !user->fIsViewportVirtual())
        {
            const Ekr::Math::tVec3f screen = user->fViewport()->fProject(position);
            // Only depth decides. A point off to the side, with x or y outside the viewport, still
            // counts as shown, and the scissor rectangle from fMakeText clips it.
            if (screen.z >= 0.0f && screen.z <= 1.0f)
            {
                shown = true;
                entry.mText->fSetPosition(Ekr::Math::tVec3f(screen.x, screen.y, fTextDepth()));
            }
        }
        entry.mText->fSetInvisible(!shown);
    }
}

void tWorldToScreenSpaceText::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind("WorldToScreenSpaceText",
                          Gav::Gui::tHudScriptClass<tWorldToScreenSpaceText>(vm.fVm()));
}
} // namespace Ekr
