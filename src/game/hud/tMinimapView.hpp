#pragma once

// A local player's view of the level's minimap and compass. The player makes one when it
// spawns into a level while the debug switch Debug_Minimap_Enable is on, and drops it at the
// level's end; once the player's HUD movie is there, the view joins the current level's shared
// map. Attached to a shared minimap, it keeps one compass entry per live tracked entity it was
// told of, and the map's scale, origin and texture; the movie's map box shows a dot for each of
// those entities where it stands. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/math/tVector.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "game/hud/tMinimap.hpp"

#include <functional>
#include <vector>

namespace Ekr
{
class tFuiPlayer;
class tUser;
} // namespace Ekr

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
    // The point on the map last sent (far off until the first).
    Ekr::f32 mMapX = -1.0e9f;
    Ekr::f32 mMapY = -1.0e9f;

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
    // What the view reads of its player, asked when it is needed: the player's in-game HUD
    // movie (null until the HUD is set up), its user (whose viewport's camera places the
    // compass icons) and the health fraction of a tracked unit (false for an entity that is
    // no unit), and the ground axis (x, z) the map's heading follows: the level's forward axis
    // of the player's team (false while the level gives none, when the axis is (0, 1)).
    struct tOwnerAccess
    {
        std::function<Ekr::tFuiPlayer*()> mMovie;
        std::function<const Ekr::tUser*()> mUser;
        std::function<bool(const Ekr::tEntity&, Ekr::f32&)> mHealth;
        std::function<bool(Ekr::f32& x, Ekr::f32& z)> mForward;
        // The player's team: the level's map tracks its units as friendly, the others' as enemy.
        std::function<Ekr::s32()> mTeam;
    };

    tMinimapView(tPlayer& owner, tOwnerAccess access) noexcept : mOwner(owner), mAccess(std::move(access)) {}
    explicit tMinimapView(tPlayer& owner) noexcept : mOwner(owner) {}
    ~tMinimapView() override { fAttach(nullptr); }

    // The debug switch Debug_Minimap_Enable (off by default): whether players show the map.
    static bool fEnabled() noexcept;
    // The icon of a unit type (UNIT_TYPE_INFANTRY to UNIT_TYPE_TURRET are kinds 0 to 6; any
    // other type has none), in its friendly or enemy textures.
    static tMinimap::tIconDesc fIconKindFor(Ekr::s32 unitType, bool friendly);

    tPlayer& fOwner() const noexcept { return mOwner; }
    // The player's frame: a view without a map joins the current level's once the movie is there,
    // and keeps that map's icons in step with the level's units; with
    // Minimap_Debug_AlwaysChangeDisplayParameters the parameters are taken again; then each
    // tracked entity's compass position (from the user's viewport camera), health state and
    // point on the map go to the movie when they changed. Nothing without a map.
    void fTick();

    // Leaves the map it was attached to (its icons leave the compass), then joins the new one
    // (none: stays detached), adds each of its icons and takes its parameters.
    void fAttach(tMinimap* minimap);
    tMinimap* fMinimap() const noexcept { return mMinimap.fGetRawPtr(); }
    // A record of the map: its compass entry and its dot ("tInGameRoot.fAddIcon": id, kind,
    // the record's extra value, its point on the map and its map texture) when its entity is
    // alive.
    void fOnIconAdded(const tMinimap::tIcon& icon);
    void fOnIconRemoved(const tMinimap::tIcon& icon);
    // Takes the map's scale, origin and texture.
    void fRefreshParameters();
    const std::vector<tCompassEntry>& fCompass() const noexcept { return mCompass; }
    Ekr::f32 fScale() const noexcept { return mScale; }
    const Ekr::tFilePathPtr& fTexture() const noexcept { return mTexture; }

private:
    Ekr::tFuiPlayer* fMovie() const { return mAccess.mMovie ? mAccess.mMovie() : nullptr; }
    // Where the entity stands on the map: the view's origin + its x and z times the scale.
    Ekr::Math::tVec3f fMapPointOf(const Ekr::tEntity& entity) const noexcept;
    void fUpdateIcon(const tMinimap::tIcon& icon);
    // One call of the movie by its path with the numbers and at most one text.
    void fCall(const char* path, std::initializer_list<Platform::Flash::tArgument> arguments);

    tPlayer& mOwner;
    tOwnerAccess mAccess;
    tMinimapPtr mMinimap;
    Ekr::f32 mScale = 1.0f;
    Ekr::Math::tVec3f mOrigin = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    Ekr::tFilePathPtr mTexture;
    std::vector<tCompassEntry> mCompass;
};
using tMinimapViewPtr = Ekr::tRefCounterPtr<tMinimapView>;
} // namespace Gav::Gui
