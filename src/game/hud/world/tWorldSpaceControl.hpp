#pragma once

// An entity in the world that keeps one script-made canvas per user on the point where its
// position shows in that user's viewport: health bars over units, the hover panel of the unit
// under the RTS cursor, hover timers. Each canvas comes from the creation function the control
// was made with, which receives the control itself, and hangs in the frame its caller chose
// (a HUD layer). A canvas stays hidden until the first pre-render pass finds its point in front
// of the camera; a user whose viewport is virtual keeps its canvas as it is. Main thread only.

#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"
#include "engine/user/tUser.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Ekr::Gui
{
class tWorldSpaceControl : public Ekr::tEntity
{
public:
    using tUserList = std::vector<Ekr::tRefCounterPtr<Ekr::tUser>>;

    explicit tWorldSpaceControl(const Ekr::tStringPtr& createFunction);
    ~tWorldSpaceControl() override;

    // Joins the pre-render run list once spawned.
    void fOnSpawn() override;
    // An owner lets the control go: in a scene graph at its next deletion pass; outside one at
    // once, unless its deletion (with the owner's entity) has already dropped its canvases and
    // taken it from its parent.
    void fRemoveFromOwner();
    // Sends every canvas out of its frame at the frame's next tick, then deletes as an entity.
    void fOnDelete() override;
    // A pause leaves the pre-render run list, its end joins it again.
    void fOnPause(Ekr::u32 pauseMask) override;
    void fPreRenderST(Ekr::f32) override { fUpdateScreenPositions(); }

    // Drops the present canvases, then makes one per user in list order, each added to the
    // frame.
    void fCreateControls(const Ekr::tResourcePtr& script, const tUserList& users,
                         Ekr::Gui::tCanvasFrame& frame);
    void fCreateControl(const Ekr::tResourcePtr& script, Ekr::tUser* user, Ekr::Gui::tCanvasFrame& frame);
    // The canvas (its script value) of the user's control; null when the user has none.
    Ekr::tScriptObject fControlForUser(const Ekr::tUser* user) const;
    // Sets every canvas up again for its user's viewport (after the viewports changed).
    void fRefreshViewports();
    // Places each canvas on its user's projection of the control's point, clipped to the
    // user's viewport as it is now (a player joining or leaving a split screen, or a new screen
    // size, moves the viewports under the canvases).
    void fUpdateScreenPositions();

    // Pixels added to the projected point; the point in the control's own space projected.
    void fSetScreenOffset(const Ekr::Math::tVec2f& offset) noexcept { mScreenOffset = offset; }
    const Ekr::Math::tVec2f& fScreenOffset() const noexcept { return mScreenOffset; }
    void fSetWorldOffset(const Ekr::Math::tVec3f& offset) noexcept { mWorldOffset = offset; }
    const Ekr::Math::tVec3f& fWorldOffset() const noexcept { return mWorldOffset; }
    // Kept for the scripts and derived controls; the control does not apply it.
    Ekr::f32 fAlpha() const noexcept { return mAlpha; }
    // Clamped to 0..1; a NaN gives 1.
    void fSetAlpha(Ekr::f32 alpha) noexcept;

    Ekr::u32 fControlCount() const noexcept { return static_cast<Ekr::u32>(mEntries.size()); }
    // The native canvas of an entry (null when its function made none) and its user.
    Ekr::Gui::tCanvas* fCanvas(Ekr::u32 index) const noexcept
    {
        return mEntries[index].mControl->fCanvas().fNative();
    }
    Ekr::tUser* fUser(Ekr::u32 index) const noexcept { return mEntries[index].mUser.fGetRawPtr(); }

    // Script class "WorldSpaceControl" of "Gui", with "Alpha".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    // Calls the script method on every canvas, in the order of the users.
    template <typename... tArgs>
    void fCallOnEach(const char* name, const tArgs&... args)
    {
        for (const tEntry& entry : mEntries)
        {
            entry.mControl->fCallMethod(name, args...);
        }
    }
    // Calls the script method on the canvas of the user's control; false for a null user, a
    // user without a control or a control without a canvas.
    template <typename... tArgs>
    bool fCallForUser(const Ekr::tUser* user, const char* name, const tArgs&... args)
    {
        const tEntry* const entry = fEntryOf(user);
        if (entry == nullptr)
        {
            return false;
        }
        entry->mControl->fCallMethod(name, args...);
        return true;
    }
    // The native canvas of the user's control; null as above.
    Ekr::Gui::tCanvas* fCanvasForUser(const Ekr::tUser* user) const noexcept
    {
        const tEntry* const entry = fEntryOf(user);
        return entry != nullptr ? entry->mControl->fCanvas().fNative() : nullptr;
    }

protected:
    // The control as its creation function receives it: an instance of its own script class.
    virtual Ekr::tScriptObject fMakeElementInstance(HSQUIRRELVM vm);

    struct tEntry
    {
        Ekr::tRefCounterPtr<Ekr::tScriptObjectPtr> mControl;
        Ekr::tRefCounterPtr<Ekr::tUser> mUser;
        // The user's viewport in pixels the canvas was last clipped to.
        Ekr::Math::tRect mScissor;
    };
    std::vector<tEntry> mEntries;

private:
    const tEntry* fEntryOf(const Ekr::tUser* user) const noexcept
    {
        for (const tEntry& entry : mEntries)
        {
            if (user != nullptr && entry.mUser.fGetRawPtr() == user && entry.mControl->fCanvas().fNative() != nullptr)
            {
                return &entry;
            }
        }
        return nullptr;
    }
    void fMakeEntry(const Ekr::tResourcePtr& script, Ekr::tUser* user, Ekr::Gui::tCanvasFrame& frame);
    static void fSetUpCanvas(tEntry& entry);
    static void fClipToViewport(tEntry& entry);
    void fDropControls();

    Ekr::tStringPtr mCreateFunction;
    Ekr::Math::tVec2f mScreenOffset{0.0f, 0.0f};
    Ekr::Math::tVec3f mWorldOffset{0.0f, 0.0f, 0.0f};
    Ekr::f32 mAlpha = 1.0f;
};
using tWorldSpaceControlPtr = Ekr::tRefCounterPtr<tWorldSpaceControl>;
} // namespace Ekr::Gui
