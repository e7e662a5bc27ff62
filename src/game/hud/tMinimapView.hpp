#pragma once

// A local player's view of the level's minimap and compass. The player makes one when it
// spawns into a level while the debug switch Debug_Minimap_Enable is on, and drops it at the
// level's end. Attached to a shared minimap, it keeps one compass entry per live tracked entity
// it was told of, and the map's scale, origin and texture. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "game/hud/tMinimap.hpp"

#include <vector>

namespace Gav
{
class tPlayer;
}

namespace Gav::Gui
{
// One tracked entity's icon on a view's compass bar, with the position and health state last
// sent to the movie (-1 until the first is sent).
struct tCompassEntry
{
    Ekr::s32 mId = 0;
    Ekr::f32 mPosition = -1.0f;
    Ekr::s32 mState = -1;

    // Takes the position when it lies outside [cached - epsilon, cached + epsilon]; true when
    // the movie is to hear it.
    bool fTakePosition(Ekr::f32 position, Ekr::f32 epsilon) noexcept;
    // Takes the state when it changed; true when the movie is to hear it.
    bool fTakeState(Ekr::s32 state) noexcept;
};

// Where an entity sits on the compass bar: `toEntity` from the camera's eye to the entity,
// `forward` the camera's normalised view direction. 0.5 is straight ahead; an entity beside
// or behind the camera sits at an end, 1 on the side where `side` >= 0, 0 on the other.
Ekr::f32 fCompassPosition(const Ekr::Math::tVec3f& toEntity, const Ekr::Math::tVec3f& forward) noexcept;
// The health state an icon shows: 2 below `critical`, else 1 below `low`, else 0.
Ekr::s32 fCompassHealthState(Ekr::f32 health, Ekr::f32 low, Ekr::f32 critical) noexcept;
// The map's heading in whole degrees for a forward axis (x, z) on the ground.
Ekr::s32 fMinimapHeading(Ekr::f32 x, Ekr::f32 z) noexcept;

class tMinimapView : public Ekr::tRefCounter
{
public:
    explicit tMinimapView(tPlayer& owner) noexcept : mOwner(owner) {}
    ~tMinimapView() override { fAttach(nullptr); }

    // The debug switch Debug_Minimap_Enable (off by default): whether players show the map.
    static bool fEnabled() noexcept;

    tPlayer& fOwner() const noexcept { return mOwner; }
    // The player's frame: a view attached to no map has nothing to update.
    void fTick() noexcept {}

    // Leaves the map it was attached to (its icons leave the compass), then joins the new one
    // (none: stays detached), adds each of its icons and takes its parameters.
    void fAttach(tMinimap* minimap);
    tMinimap* fMinimap() const noexcept { return mMinimap.fGetRawPtr(); }
    // A record of the map: its compass entry when its entity is alive.
    void fOnIconAdded(const tMinimap::tIcon& icon);
    void fOnIconRemoved(const tMinimap::tIcon& icon);
    // Takes the map's scale, origin and texture.
    void fRefreshParameters();
    const std::vector<tCompassEntry>& fCompass() const noexcept { return mCompass; }
    Ekr::f32 fScale() const noexcept { return mScale; }
    const Ekr::tFilePathPtr& fTexture() const noexcept { return mTexture; }

private:
    tPlayer& mOwner;
    tMinimapPtr mMinimap;
    Ekr::f32 mScale = 1.0f;
    Ekr::Math::tVec3f mOrigin = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    Ekr::tFilePathPtr mTexture;
    std::vector<tCompassEntry> mCompass;
};
using tMinimapViewPtr = Ekr::tRefCounterPtr<tMinimapView>;
} // namespace Gav::Gui
