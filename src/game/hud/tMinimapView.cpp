#include "game/hud/tMinimapView.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include "engine/scene/world/tEntity.hpp"

#include <algorithm>
#include <cmath>

namespace Gav::Gui
{
namespace
{
Ekr::tDevVarBool gMinimapEnabled("Debug_Minimap_Enable", false);
} // namespace

bool tCompassEntry::fTakePosition(Ekr::f32 position, Ekr::f32 epsilon) noexcept
{
    if (position >= mPosition - epsilon && position <= mPosition + epsilon)
    {
        return false;
    }
    mPosition = position;
    return true;
}

bool tCompassEntry::fTakeState(Ekr::s32 state) noexcept
{
    if (state == mState)
    {
        return false;
    }
    mState = state;
    return true;
}

Ekr::f32 fCompassPosition(const Ekr::Math::tVec3f& toEntity, const Ekr::Math::tVec3f& forward) noexcept
{
    Ekr::Math::tVec3f direction = toEntity;
    const Ekr::f32 length = direction.fLength();
    if (std::fabs(length) <= 0.000001f)
    {
        direction = Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        direction /= length;
    }
    const Ekr::f32 dot = direction.fDot(forward);
    const Ekr::f32 side = direction.z * forward.x - direction.x * forward.z;
    Ekr::f32 position = dot > 0.0f ? dot * 0.5f : 0.0f;
    if (side >= 0.0f)
    {
        position = 1.0f - position;
    }
    return position;
}

Ekr::s32 fCompassHealthState(Ekr::f32 health, Ekr::f32 low, Ekr::f32 critical) noexcept
{
    if (health < critical)
    {
        return 2;
    }
    return health < low ? 1 : 0;
}

Ekr::s32 fMinimapHeading(Ekr::f32 x, Ekr::f32 z) noexcept
{
    constexpr double cPi = 3.14159265358979323846;
    return static_cast<Ekr::s32>(std::floor((cPi - std::atan2(static_cast<double>(x), static_cast<double>(z))) *
                                                57.29578 +
                                            0.5));
}

bool tMinimapView::fEnabled() noexcept
{
    return gMinimapEnabled;
}

tMinimap::~tMinimap()
{
    // A view holds its map counted, so none is attached any more.
    mViews.fSetCount(0);
}

void tMinimap::fAddIcon(Ekr::tEntity* entity, Ekr::s32 extra, const tIconDesc& desc)
{
    if (entity == nullptr || desc.mKind > cMaxKind)
    {
        return;
    }
    const auto tracked = std::find_if(mIcons.begin(), mIcons.end(), [entity](const tIcon& icon)
                                      { return icon.mEntity.fGetEntity() == entity; });
    if (tracked != mIcons.end())
    {
        return;
    }
    tIcon icon;
    icon.mEntity = Ekr::tEntityWeakPtr(entity);
    icon.mId = mNextId++;
    icon.mExtra = extra;
    icon.mDesc = desc;
    mIcons.push_back(icon);
    for (tMinimapView* view : mViews)
    {
        view->fOnIconAdded(mIcons.back());
    }
}

void tMinimap::fRemoveAt(Ekr::u32 index)
{
    for (tMinimapView* view : mViews)
    {
        view->fOnIconRemoved(mIcons[index]);
    }
    if (index + 1 != mIcons.size())
    {
        mIcons[index] = mIcons.back();
    }
    mIcons.pop_back();
}

void tMinimap::fRemoveIcon(const Ekr::tEntity* entity)
{
    for (Ekr::u32 i = 0; i < mIcons.size(); ++i)
    {
        if (mIcons[i].mEntity.fGetEntity() == entity)
        {
            fRemoveAt(i);
            return;
        }
    }
}

void tMinimap::fPurgeDead()
{
    for (Ekr::u32 i = static_cast<Ekr::u32>(mIcons.size()); i-- > 0;)
    {
        if (mIcons[i].mEntity.fIsNull())
        {
            fRemoveAt(i);
        }
    }
}

void tMinimap::fSetParameters(const Ekr::tFilePathPtr& texture, Ekr::f32 scale, Ekr::f32 originX, Ekr::f32 originZ)
{
    mTexture = texture;
    mScale = scale;
    mOrigin = Ekr::Math::tVec3f(originX, 0.0f, originZ);
    for (tMinimapView* view : mViews)
    {
        view->fRefreshParameters();
    }
}

Ekr::Math::tVec3f tMinimap::fMapPoint(const Ekr::Math::tVec3f& point) const noexcept
{
    return Ekr::Math::tVec3f(mOrigin.x + point.x * mScale, mOrigin.y + point.y * mScale, mOrigin.z + point.z * mScale);
}

void tMinimapView::fAttach(tMinimap* minimap)
{
    if (mMinimap)
    {
        tMinimap& old = *mMinimap;
        for (Ekr::u32 i = 0; i < old.mViews.fCount(); ++i)
        {
            if (old.mViews[i] == this)
            {
                old.mViews.fErase(i);
                break;
            }
        }
        for (const tMinimap::tIcon& icon : old.mIcons)
        {
            fOnIconRemoved(icon);
        }
    }
    mMinimap = tMinimapPtr(minimap);
    if (!mMinimap)
    {
        return;
    }
    mMinimap->mViews.fPushBack(this);
    for (const tMinimap::tIcon& icon : mMinimap->mIcons)
    {
        fOnIconAdded(icon);
    }
    fRefreshParameters();
}

void tMinimapView::fOnIconAdded(const tMinimap::tIcon& icon)
{
    if (icon.mEntity.fIsNull())
    {
        return;
    }
    mCompass.push_back(tCompassEntry{icon.mId, -1.0f, -1});
}

void tMinimapView::fOnIconRemoved(const tMinimap::tIcon& icon)
{
    for (Ekr::u32 i = 0; i < mCompass.size(); ++i)
    {
        if (mCompass[i].mId == icon.mId)
        {
            mCompass[i] = mCompass.back();
            mCompass.pop_back();
            return;
        }
    }
}

void tMinimapView::fRefreshParameters()
{
    if (!mMinimap)
    {
        return;
    }
    mScale = mMinimap->mScale;
    mOrigin = mMinimap->mOrigin;
    mTexture = mMinimap->mTexture;
}
} // namespace Gav::Gui
