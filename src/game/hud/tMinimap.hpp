#pragma once

// The level's shared minimap: the tracked entities with their icon kind and textures, and the
// map's texture, scale and origin. The local players' views attached to it hear each icon added
// or removed and each change of the map's parameters. The current level has one, which its
// players' views share: it tracks the level's live units whose type has an icon, and fits the
// level's bounds into the map box of the HUD's movie. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tLevelLogic;
}

namespace Gav::Gui
{
class tMinimapView;
class tMinimap;
using tMinimapPtr = Ekr::tRefCounterPtr<tMinimap>;

class tMinimap : public Ekr::tRefCounter
{
public:
    // Kinds 0 to 6 (infantry, air, vehicle, boss, hero, goal box, turret); -1 is none.
    static constexpr Ekr::s32 cMaxKind = 6;
    // The map box of the HUD's movie, in its stage's units: a level's bounds fit it.
    static constexpr Ekr::f32 cBoxWidth = 200.0f;
    static constexpr Ekr::f32 cBoxHeight = 140.0f;
    // The texture the level's map is given (the movie shows its map box on it).
    static constexpr const char* cLevelTexture = "gui\\textures\\minimap\\level_g.png";
    struct tIconDesc
    {
        Ekr::s32 mKind = -1;
        Ekr::tFilePathPtr mMapTexture;
        Ekr::tFilePathPtr mCompassTexture;
    };
    struct tIcon
    {
        Ekr::tEntityWeakPtr mEntity;
        Ekr::s32 mId = 0;
        Ekr::s32 mExtra = 0;
        tIconDesc mDesc;
    };

    ~tMinimap() override;

    // The map of the level (its identity only is used): the one made for it when the level asks
    // again, a new one for another level.
    static tMinimapPtr fOfLevel(const tLevelLogic* level);
    // Keeps the icons in step with the level's units: each live unit whose type has an icon is
    // tracked, its extra value 1 when it is of the team and 0 otherwise (its textures the
    // friendly or the enemy ones); destroyed and gone units leave. The parameters fit the
    // level's bounds (x and z) into the movie's map box, seen from above with the level's -x to
    // the right and its +z up (a negative scale), whenever the bounds change.
    void fTrackUnits(const tLevelLogic& level, Ekr::s32 team);

    // Tracks the entity: nothing without one, for one tracked already or for a kind above 6;
    // otherwise it takes the next id and every view adds it.
    void fAddIcon(Ekr::tEntity* entity, Ekr::s32 extra, const tIconDesc& desc);
    // The entity's record leaves every view and the list (the last record takes its place).
    void fRemoveIcon(const Ekr::tEntity* entity);
    // Removes, last first, the records whose entity is gone.
    void fPurgeDead();
    void fSetParameters(const Ekr::tFilePathPtr& texture, Ekr::f32 scale, Ekr::f32 originX, Ekr::f32 originZ);
    // origin + point x scale, componentwise.
    Ekr::Math::tVec3f fMapPoint(const Ekr::Math::tVec3f& point) const noexcept;

    const std::vector<tIcon>& fIcons() const noexcept { return mIcons; }
    Ekr::s32 fNextId() const noexcept { return mNextId; }
    Ekr::f32 fScale() const noexcept { return mScale; }
    const Ekr::Math::tVec3f& fOrigin() const noexcept { return mOrigin; }
    const Ekr::tFilePathPtr& fTexture() const noexcept { return mTexture; }

private:
    friend class tMinimapView;
    void fRemoveAt(Ekr::u32 index);

    std::vector<tIcon> mIcons;
    Ekr::tGrowableArray<tMinimapView*> mViews;
    Ekr::f32 mScale = 1.0f;
    Ekr::Math::tVec3f mOrigin = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    Ekr::tFilePathPtr mTexture;
    Ekr::s32 mNextId = 0;
    // The bounds the parameters were fitted to.
    Ekr::Math::tVec3f mFittedMin = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
    Ekr::Math::tVec3f mFittedMax = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f);
};
} // namespace Gav::Gui
