#pragma once

// The level's shared minimap: the tracked entities with their icon kind and textures, and the
// map's texture, scale and origin. The local players' views attached to it hear each icon added
// or removed and each change of the map's parameters. Nothing in the game makes one yet: which
// events feed it is open. Main thread only.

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

namespace Gav::Gui
{
class tMinimapView;

class tMinimap : public Ekr::tRefCounter
{
public:
    // Kinds 0 to 6 (infantry, air, vehicle, boss, hero, goal box, turret); -1 is none.
    static constexpr Ekr::s32 cMaxKind = 6;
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
};
using tMinimapPtr = Ekr::tRefCounterPtr<tMinimap>;
} // namespace Gav::Gui
