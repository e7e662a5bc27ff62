/*
 * Has a named script function build one canvas per user and, in the pre-render pass, moves each to
 * where the control's point shows on that user's screen. Creation drops the old entries, then
 * fMakeEntry gets the canvas built, hides and clips it and adds it to the frame. Once spawned, the
 * control sits on the run list, whose calls reach fUpdateScreenPositions, which shows, places or
 * hides the canvases. An entry whose script made no canvas stays in the list, so native canvases
 * are checked for null before use.
 */
#include "game/hud/world/tWorldSpaceControl.hpp"

#include "game/hud/base/HudScriptClass.hpp"

#include "engine/scene/render/tViewport.hpp"

#include <cmath>

namespace Ekr::Gui
{
tWorldSpaceControl::tWorldSpaceControl(const Ekr::tStringPtr& createFunction)
    : mCreateFunction(createFunction)
{
}

tWorldSpaceControl::~tWorldSpaceControl() = default;

void tWorldSpaceControl::fOnSpawn()
{
    tEntity::fOnSpawn();
    fRunListInsert(Ekr::cRunListPreRenderST);
}

// fOnDelete empties the entries, so outside a scene graph a repeated call with no parent left does
// nothing instead of deleting twice.
void tWorldSpaceControl::fRemoveFromOwner()
{
    if (fSceneGraph() != nullptr)
    {
        fDelete();
    }
    else if (fControlCount() != 0 || fParent() != nullptr)
    {
        fOnDelete();
    }
}

void tWorldSpaceControl::fOnDelete()
{
    fDropControls();
    tEntity::fOnDelete();
}

void tWorldSpaceControl::fOnPause(Ekr::u32 pauseMask)
{
    fRunListInsertOrRemove(Ekr::cRunListPreRenderST, pauseMask != 0);
}

void tWorldSpaceControl::fDropControls()
{
    for (const tEntry& entry : mEntries)
    {
        if (Ekr::Gui::tCanvas* const canvas = entry.mControl->fCanvas().fNative())
        {
            canvas->fDeleteSelf();
        }
    }
    mEntries.clear();
}

Ekr::tScriptObject tWorldSpaceControl::fMakeElementInstance(HSQUIRRELVM vm)
{
    return Ekr::fMakeScriptInstance<tWorldSpaceControl>(vm, this);
}

// The entry is stored even without a canvas, so entry i belongs to user i of the list. A null user
// is accepted, but its canvas stays hidden, as the pass skips it.
void tWorldSpaceControl::fMakeEntry(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                                    Ekr::Gui::tCanvasFrame& frame)
{
    tEntry entry{Ekr::tRefCounterPtr<Ekr::tScriptObjectPtr>(new Ekr::tScriptObjectPtr(script)),
                 Ekr::tRefCounterPtr<Ekr::tUser>(user), Ekr::Math::tRect()};
    // While a constructor creates the controls, this virtual call reaches no override of a class
    // derived further.
    entry.mControl->fCreateCanvasFor(mCreateFunction,
                                     [this](HSQUIRRELVM vm) { return fMakeElementInstance(vm); });
    fSetUpCanvas(entry);
    entry.mControl->fAddToFrame(frame);
    mEntries.push_back(std::move(entry));
}

void tWorldSpaceControl::fCreateControls(const Ekr::tResourcePtr& script, const tUserList& users,
                                         Ekr::Gui::tCanvasFrame& frame)
{
    fDropControls();
    for (const Ekr::tRefCounterPtr<Ekr::tUser>& user : users)
    {
        fMakeEntry(script, user.fGetRawPtr(), frame);
    }
}

void tWorldSpaceControl::fCreateControl(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                                        Ekr::Gui::tCanvasFrame& frame)
{
    fDropControls();
    fMakeEntry(script, user, frame);
}

// A null user matches an entry made without one, unlike in fEntryOf.
Ekr::tScriptObject tWorldSpaceControl::fControlForUser(const Ekr::tUser* user) const
{
    for (const tEntry& entry : mEntries)
    {
        if (entry.mUser.fGetRawPtr() == user)
        {
            return entry.mControl->fCanvas().fScriptObject();
        }
    }
    return Ekr::tScriptObject();
}

void tWorldSpaceControl::fRefreshViewports()
{
    for (tEntry& entry : mEntries)
    {
        fSetUpCanvas(entry);
    }
}

void tWorldSpaceControl::fSetUpCanvas(tEntry& entry)
{
    Ekr::Gui::tCanvas* const canvas = entry.mControl->fCanvas().fNative();
    if (canvas == nullptr)
    {
        return;
    }
    canvas->fSetInvisible(true);
    if (entry.mUser)
    {
        entry.mScissor = entry.mUser->fComputeScissorRect();
        canvas->fSetScissorRect(entry.mScissor);
    }
}

// Needs a user and a native canvas, both checked by the caller. Comparing the edges first spares
// the canvas a new rectangle in passes where the viewport did not move.
void tWorldSpaceControl::fClipToViewport(tEntry& entry)
{
    const Ekr::Math::tRect scissor = entry.mUser->fComputeScissorRect();
    if (scissor.mTop != entry.mScissor.mTop || scissor.mLeft != entry.mScissor.mLeft ||
        scissor.mBottom != entry.mScissor.mBottom || scissor.mRight != entry.mScissor.mRight)
    {
        entry.mScissor = scissor;
        entry.mControl->fCanvas().fNative()->fSetScissorRect(scissor);
    }
}

void tWorldSpaceControl::fUpdateScreenPositions()
{
    const Ekr::Math::tVec3f point = fGetMatrix().fXformPoint(mWorldOffset);
    for (tEntry& entry : mEntries)
    {
        Ekr::Gui::tCanvas* const canvas = entry.mControl->fCanvas().fNative();
        if (canvas == nullptr || canvas->fDisabled() || !entry.mUser || entry.mUser->fIsViewportVirtual() ||
            entry.mUser->fViewport() == nullptr)
        {
            continue;
        }
        fClipToViewport(entry);
        const Ekr::Math::tVec3f screen = entry.mUser->fViewport()->fProject(point);
        // A depth outside 0..1 puts the point behind the camera or beyond its near and far planes.
        // The canvas then hides and its own depth goes to 0, while a shown one keeps it.
        if (screen.z >= 0.0f && screen.z <= 1.0f)
        {
            canvas->fSetInvisible(false);
            canvas->fSetPosition(
                Ekr::Math::tVec3f(mScreenOffset.x + screen.x, mScreenOffset.y + screen.y, canvas->fZPos()));
        }
        else
        {
            canvas->fSetZPos(0.0f);
            canvas->fSetInvisible(true);
        }
    }
}

void tWorldSpaceControl::fSetAlpha(Ekr::f32 alpha) noexcept
{
    // NaN needs its own test: fmax(NaN, 0) returns 0, so the clamp alone would give 0 and not 1.
    mAlpha = std::isnan(alpha) ? 1.0f : std::fmin(std::fmax(alpha, 0.0f), 1.0f);
}

void tWorldSpaceControl::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind("WorldSpaceControl",
                               Gav::Gui::tHudScriptClass<tWorldSpaceControl>(vm.fVm()).fProp(
                                   "Alpha", &tWorldSpaceControl::fAlpha, &tWorldSpaceControl::fSetAlpha));
}
} // namespace Ekr::Gui
