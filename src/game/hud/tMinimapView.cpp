/*
 * Mirrors a level's units as icons on the movie's map and compass. In its tick a view attaches to
 * the level's shared tMinimap if it has none, lets that map bring its icons in step with the
 * units, then compares every icon with the values last sent. The map pushes additions, removals
 * and parameter changes to its attached views, while each view keeps its own compass entries,
 * matched to icons by id. Both lists fill a removed place with their last record, so an index
 * means nothing across a removal.
 */
#include "game/hud/tMinimapView.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/render/tCamera.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/user/tUser.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/units/tLevelUnit.hpp"

#include <algorithm>
#include <cmath>

namespace Gav::Gui
{
namespace
{
Ekr::tDevVarBool gMinimapEnabled("Debug_Minimap_Enable", false);
Ekr::tDevVarBool gAlwaysChangeDisplayParameters("Minimap_Debug_AlwaysChangeDisplayParameters", false);
Ekr::tDevVarBool gOverrideHeading("Minimap_Debug_OverrideHeading", false);
Ekr::tDevVarFloat gOverrideHeadingValue("Minimap_Debug_OverrideHeadingValue", 180.0f, -360.0f, 360.0f, 0);
Ekr::tDevVarBool gUsePosForce("Minimap_Debug_UsePosForce", false);
Ekr::tDevVarFloat gPosForce("Minimap_Debug_PosForce", 0.5f, 0.0f, 1.0f, 2);
Ekr::tDevVarFloat gLowHealthThresh("Minimap_LowHealthThresh", 0.5f, 0.0f, 1.0f, 1);
Ekr::tDevVarFloat gCriticalHealthThresh("Minimap_CriticalHealthThresh", 0.25f, 0.0f, 1.0f, 1);
Ekr::tDevVarFloat gCompassPosEpsilon("Minimap_Cache_CompassPosEpsilon", 0.005f, 0.0f, 1.0f, 3);

// The icon textures of kinds 0 to 6: minimap enemy and friendly, compass enemy and friendly.
struct tKindTextures
{
    const char* mMap[2];
    const char* mCompass[2];
};
constexpr const char* cEnemy02 = "Gui\\Textures\\MiniMap\\enemy02_g.png";
constexpr const char* cFriendly02 = "Gui\\Textures\\MiniMap\\friendly02_g.png";
constexpr tKindTextures cKindTextures[] = {
    {{cEnemy02, cFriendly02},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_infantry_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_infantry_g.png"}},
    {{cEnemy02, cFriendly02},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_air_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_air_g.png"}},
    {{cEnemy02, cFriendly02},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_armor_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_armor_g.png"}},
    {{cEnemy02, cFriendly02},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_boss_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_boss_g.png"}},
    {{"Gui\\Textures\\MiniMap\\HeroEnemy_g.png", "Gui\\Textures\\MiniMap\\HeroFriendly_g.png"},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_hero_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_hero_g.png"}},
    {{"Gui\\Textures\\MiniMap\\toybox02_g.png", "Gui\\Textures\\MiniMap\\toybox02_g.png"},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_toybox_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_toybox_g.png"}},
    {{cEnemy02, cFriendly02},
     {"Gui\\Textures\\HUD\\Compass\\hud_compass_enemy_turret_g.png",
      "Gui\\Textures\\HUD\\Compass\\hud_compass_friendly_turret_g.png"}},
};
// The second number indexes cKindTextures, so a new kind needs a row in both tables and a higher
// cMaxKind.
constexpr Ekr::s32 cKindOfUnitType[][2] = {
    {UNIT_TYPE_INFANTRY, 0}, {UNIT_TYPE_AIR, 1},     {UNIT_TYPE_VEHICLE, 2}, {UNIT_TYPE_BOSS, 3},
    {UNIT_TYPE_HERO, 4},     {UNIT_TYPE_TOY_BOX, 5}, {UNIT_TYPE_TURRET, 6},
};

// A path's engine text (lower case, backslashes); "" for none.
const char* fPathText(const Ekr::tFilePathPtr& path) noexcept
{
    return path.fCStr() != nullptr ? path.fCStr() : "";
}
} // namespace

// Tells whether the position is worth sending. The stored value changes only when it is taken, so
// slow drift adds up: from 0.5 with an epsilon of 0.005, 0.504 is dropped and 0.506 is taken.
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

// Maps a direction to 0 to 1 along the compass, with 0.5 straight ahead. The dot product gives the
// distance from an end and the sign of the sideways product picks the end. With forward (0, 0, 1),
// an entity along (1, 0, 1) gives a dot of 0.707 and a side of -0.707, hence 0.354; along (-1, 0,
// 1) it gives 0.646. Everything at a right angle or behind sits at 0 or 1.
Ekr::f32 fCompassPosition(const Ekr::Math::tVec3f& toEntity, const Ekr::Math::tVec3f& forward) noexcept
{
    Ekr::Math::tVec3f direction = toEntity;
    const Ekr::f32 length = direction.fLength();
    // An entity at the eye has no direction, and dividing by its length would give no usable
    // number; straight up stands in for it.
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
    // Dead ahead has a side of 0 and takes this branch, but 1 - 0.5 is still 0.5, so the position
    // does not jump at the middle.
    if (side >= 0.0f)
    {
        position = 1.0f - position;
    }
    return position;
}

// The critical limit is tested first because it is the lower one. With limits of 0.5 and 0.25,
// health 0.2 gives 2, 0.25 gives 1 and 0.5 gives 0, as a value equal to a limit belongs to the
// healthier state.
Ekr::s32 fCompassHealthState(Ekr::f32 health, Ekr::f32 low, Ekr::f32 critical) noexcept
{
    if (health < critical)
    {
        return 2;
    }
    return health < low ? 1 : 0;
}

// Turns a ground direction into whole degrees, rounded to the nearest: (0, 1) gives 180, (1, 0)
// gives 90 and (-1, 0) gives 270. The arc tangent lies between -pi and pi, so the result stays
// within 0 to 360.
Ekr::s32 fMinimapHeading(Ekr::f32 x, Ekr::f32 z) noexcept
{
    constexpr double cPi = 3.14159265358979323846;
    return static_cast<Ekr::s32>(
        std::floor((cPi - std::atan2(static_cast<double>(x), static_cast<double>(z))) * 57.29578 + 0.5));
}

bool tMinimapView::fEnabled() noexcept
{
    return gMinimapEnabled;
}

// A unit type missing from the table leaves the description at kind -1 with no textures, which
// callers must test for.
tMinimap::tIconDesc tMinimapView::fIconKindFor(Ekr::s32 unitType, bool friendly)
{
    tMinimap::tIconDesc desc;
    for (const auto& [type, kind] : cKindOfUnitType)
    {
        if (type == unitType)
        {
            const tKindTextures& textures = cKindTextures[kind];
            desc.mKind = kind;
            desc.mMapTexture = Ekr::tFilePathPtr(textures.mMap[friendly ? 1 : 0]);
            desc.mCompassTexture = Ekr::tFilePathPtr(textures.mCompass[friendly ? 1 : 0]);
        }
    }
    return desc;
}

// The arguments live in a temporary array that ends with the caller's statement, so the list must
// not be kept for later.
void tMinimapView::fCall(const char* path, std::initializer_list<Platform::Flash::tArgument> arguments)
{
    Ekr::tFuiFunction call;
    call.fCreate(path, fMovie());
    call.fExecute(arguments.begin(), static_cast<Ekr::u32>(arguments.size()));
}

// The order matters: a map is attached first, its icons are then matched to the units, and only
// after that are the remaining icons updated.
void tMinimapView::fTick()
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    if (!mMinimap && level != nullptr && fMovie() != nullptr)
    {
        fAttach(tMinimap::fOfLevel(level).fGetRawPtr());
    }
    if (!mMinimap)
    {
        return;
    }
    if (level != nullptr)
    {
        // Views sharing a map each ask for this; a repeated request adds nothing, because tracked
        // entities are skipped.
        mMinimap->fTrackUnits(*level, mAccess.mTeam ? mAccess.mTeam() : -1);
    }
    if (gAlwaysChangeDisplayParameters)
    {
        fRefreshParameters();
    }
    for (const tMinimap::tIcon& icon : mMinimap->mIcons)
    {
        fUpdateIcon(icon);
    }
}

Ekr::Math::tVec3f tMinimapView::fMapPointOf(const Ekr::tEntity& entity) const noexcept
{
    const Ekr::Math::tVec3f at = entity.fGetPosition();
    return Ekr::Math::tVec3f(mOrigin.x + at.x * mScale, 0.0f, mOrigin.z + at.z * mScale);
}

// Sends the movie only what changed for one icon: map position, compass position and health state
// are each compared with the value last sent. Without a compass entry, a live entity or a user
// nothing is sent.
void tMinimapView::fUpdateIcon(const tMinimap::tIcon& icon)
{
    const auto entry =
        std::find_if(mCompass.begin(), mCompass.end(),
                     [&icon](const tCompassEntry& compass) { return compass.mId == icon.mId; });
    const Ekr::tEntity* const entity = icon.mEntity.fGetEntity();
    const Ekr::tUser* const user = mAccess.mUser ? mAccess.mUser() : nullptr;
    if (entry == mCompass.end() || entity == nullptr || user == nullptr)
    {
        return;
    }
    // The middle of the compass, kept when the user has no viewport.
    Ekr::f32 position = 0.5f;
    if (const Ekr::Gfx::tViewport* const viewport = user->fViewport())
    {
        const Ekr::Gfx::tCamera& camera = viewport->fCamera();
        Ekr::Math::tVec3f forward = camera.fTripod().mLookAt - camera.fEye();
        const Ekr::f32 length = forward.fLength();
        // When the eye and the look-at point coincide the vector stays zero instead of being
        // divided by zero.
        if (length > 0.0f)
        {
            forward /= length;
        }
        position = fCompassPosition(entity->fGetPosition() - camera.fEye(), forward);
    }
    if (gUsePosForce)
    {
        position = gPosForce.mValue;
    }
    const Ekr::f64 id = static_cast<Ekr::f64>(static_cast<Ekr::u32>(entry->mId));
    // The dot moves on the map by half a unit of the movie's stage or more.
    const Ekr::Math::tVec3f onMap = fMapPointOf(*entity);
    if (std::fabs(onMap.x - entry->mMapX) >= 0.5f || std::fabs(onMap.z - entry->mMapY) >= 0.5f)
    {
        // Only sent positions are stored, so small steps add up until they reach half a unit.
        entry->mMapX = onMap.x;
        entry->mMapY = onMap.z;
        fCall("tInGameRoot.fSetPosition",
              {Ekr::tFuiFunction::fNumber(id), Ekr::tFuiFunction::fNumber(onMap.x),
               Ekr::tFuiFunction::fNumber(onMap.z), Ekr::tFuiFunction::fNumber(1.0)});
    }
    if (entry->fTakePosition(position, gCompassPosEpsilon.mValue))
    {
        fCall("tInGameRoot.fCompassUpdatePostion",
              {Ekr::tFuiFunction::fNumber(id), Ekr::tFuiFunction::fNumber(position)});
    }
    Ekr::f32 health = 0.0f;
    // Without a health source, or when it has no answer for this entity, the last state stays on
    // the compass.
    if (mAccess.mHealth && mAccess.mHealth(*entity, health))
    {
        const Ekr::s32 state =
            fCompassHealthState(health, gLowHealthThresh.mValue, gCriticalHealthThresh.mValue);
        if (entry->fTakeState(state))
        {
            fCall("tInGameRoot.fCompassUpdateState",
                  {Ekr::tFuiFunction::fNumber(id), Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(state))});
        }
    }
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
    // One record per entity: this check lets fTrackUnits offer every unit each time, and lets
    // fRemoveIcon stop at the first match.
    const auto tracked =
        std::find_if(mIcons.begin(), mIcons.end(),
                     [entity](const tIcon& icon) { return icon.mEntity.fGetEntity() == entity; });
    if (tracked != mIcons.end())
    {
        return;
    }
    tIcon icon;
    icon.mEntity = Ekr::tEntityWeakPtr(entity);
    // Ids count up and are not handed out again after a removal, so a view cannot take a new icon
    // for one that has left.
    icon.mId = mNextId++;
    icon.mExtra = extra;
    icon.mDesc = desc;
    mIcons.push_back(icon);
    for (tMinimapView* view : mViews)
    {
        view->fOnIconAdded(mIcons.back());
    }
}

// The index must be below the record count, and it may name a different record afterwards:
// removing 0 from [a, b, c] leaves [c, b].
void tMinimap::fRemoveAt(Ekr::u32 index)
{
    // The views are told while the record is still in place, because they need its id.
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
    // Walking down keeps the swap in fRemoveAt harmless: the record moved into the gap comes from
    // the end and has been checked already. The test precedes the decrement, so an empty list ends
    // at once without the unsigned index wrapping.
    for (Ekr::u32 i = static_cast<Ekr::u32>(mIcons.size()); i-- > 0;)
    {
        if (mIcons[i].mEntity.fIsNull())
        {
            fRemoveAt(i);
        }
    }
}

void tMinimap::fSetParameters(const Ekr::tFilePathPtr& texture, Ekr::f32 scale, Ekr::f32 originX,
                              Ekr::f32 originZ)
{
    // The values are stored before the views are told, since each view reads them back from the
    // map.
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
    return Ekr::Math::tVec3f(mOrigin.x + point.x * mScale, mOrigin.y + point.y * mScale,
                             mOrigin.z + point.z * mScale);
}

tMinimapPtr tMinimap::fOfLevel(const tLevelLogic* level)
{
    // Process-lifetime: never destroyed, so that nothing releases through it after the exit.
    struct tLevelMap
    {
        const tLevelLogic* mLevel = nullptr;
        tMinimapPtr mMap;
    };
    static tLevelMap* const sCurrent = new tLevelMap();
    if (level == nullptr)
    {
        return tMinimapPtr();
    }
    // There is a single slot, keyed by the level's address. Asking for another level drops this
    // reference to the earlier map, which then lives only while someone else holds it.
    if (sCurrent->mLevel != level || !sCurrent->mMap)
    {
        sCurrent->mLevel = level;
        sCurrent->mMap = tMinimapPtr(new tMinimap());
    }
    return sCurrent->mMap;
}

void tMinimap::fTrackUnits(const tLevelLogic& level, Ekr::s32 team)
{
    const Ekr::Math::tVec3f& low = level.fBoundsMin();
    const Ekr::Math::tVec3f& high = level.fBoundsMax();
    // The bounds are remembered even when they are flat, in which case the old parameters stay
    // until the bounds change again.
    if (!(low == mFittedMin) || !(high == mFittedMax))
    {
        mFittedMin = low;
        mFittedMax = high;
        const Ekr::f32 width = high.x - low.x;
        const Ekr::f32 depth = high.z - low.z;
        if (width > 0.0f && depth > 0.0f)
        {
            // The smaller ratio makes both sides fit. For x from 0 to 400 and z from 0 to 140 the
            // ratios are 0.5 and 1, so the scale is 0.5 and the origin (200, 105). With the
            // negated scale, x = 0 lands on 200, x = 400 on 0, and the middle on (100, 70).
            const Ekr::f32 scale = std::min(cBoxWidth / width, cBoxHeight / depth);
            // The bounds' middle on the box's middle; the level's -x to the right, +z up.
            fSetParameters(Ekr::tFilePathPtr(cLevelTexture), -scale,
                           cBoxWidth * 0.5f + (low.x + high.x) * 0.5f * scale,
                           cBoxHeight * 0.5f + (low.z + high.z) * 0.5f * scale);
        }
    }
    for (const Ekr::tEntityWeakPtr& weak : level.fAllUnits())
    {
        Ekr::tEntity* const entity = weak.fGetEntity();
        const tLevelUnit* const unit = entity != nullptr ? tLevelUnit::fFromEntity(entity) : nullptr;
        if (unit == nullptr)
        {
            continue;
        }
        if (unit->fIsDestroyed())
        {
            fRemoveIcon(entity);
            continue;
        }
        const bool friendly = unit->fTeam() == team;
        const tIconDesc desc = tMinimapView::fIconKindFor(unit->fUnitType(), friendly);
        // fAddIcon refuses only kinds above 6, so a type without an icon, kind -1, has to be
        // stopped here.
        if (desc.mKind >= 0)
        {
            fAddIcon(entity, friendly ? 1 : 0, desc);
        }
    }
    // Units that no longer exist are skipped by the loop above, so their records are cleared here.
    fPurgeDead();
}

// Moves the view from its present map to the given one; null only detaches. The old map's icons
// are taken out of the movie one by one, then those of the new map are added, so the movie and
// mCompass match the map attached.
void tMinimapView::fAttach(tMinimap* minimap)
{
    if (mMinimap)
    {
        tMinimap& old = *mMinimap;
        // The map holds plain pointers to its views, so this one has to leave the list before the
        // map is let go.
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
    // An icon whose entity is gone gets no compass entry, so fUpdateIcon passes over it.
    if (icon.mEntity.fIsNull())
    {
        return;
    }
    const Ekr::f64 id = static_cast<Ekr::f64>(static_cast<Ekr::u32>(icon.mId));
    fCall("tInGameRoot.fCompassAdd", {Ekr::tFuiFunction::fNumber(id),
                                      Ekr::tFuiFunction::fString(fPathText(icon.mDesc.mCompassTexture))});
    const Ekr::Math::tVec3f onMap = fMapPointOf(*icon.mEntity.fGetEntity());
    fCall("tInGameRoot.fAddIcon", {Ekr::tFuiFunction::fNumber(id),
                                   Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(icon.mDesc.mKind)),
                                   Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(icon.mExtra)),
                                   Ekr::tFuiFunction::fNumber(onMap.x), Ekr::tFuiFunction::fNumber(onMap.z),
                                   Ekr::tFuiFunction::fString(fPathText(icon.mDesc.mMapTexture))});
    tCompassEntry entry;
    // The entry starts with the map position just sent, so fUpdateIcon sends another only after
    // real movement.
    entry.mId = icon.mId;
    entry.mMapX = onMap.x;
    entry.mMapY = onMap.z;
    mCompass.push_back(entry);
}

void tMinimapView::fOnIconRemoved(const tMinimap::tIcon& icon)
{
    const Ekr::f64 id = static_cast<Ekr::f64>(static_cast<Ekr::u32>(icon.mId));
    fCall("tInGameRoot.fCompassRemove", {Ekr::tFuiFunction::fNumber(id)});
    fCall("tInGameRoot.fRemoveIcon", {Ekr::tFuiFunction::fNumber(id)});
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
    // Scale and origin are copied before the texture test below, so fMapPointOf follows a new fit
    // even when the movie is not called. They reach the movie only as icon positions.
    mScale = mMinimap->mScale;
    mOrigin = mMinimap->mOrigin;
    Ekr::f32 x = 0.0f;
    Ekr::f32 z = 1.0f;
    if (mAccess.mForward && !mAccess.mForward(x, z))
    {
        // The source may have written to x and z before failing, so both return to +z, which gives
        // a heading of 180.
        x = 0.0f;
        z = 1.0f;
    }
    const Ekr::s32 heading = gOverrideHeading
                                 ? Ekr::fTruncateSaturated<Ekr::s32>(gOverrideHeadingValue.mValue)
                                 : fMinimapHeading(x, z);
    // The heading travels with the texture: while the texture stays the same, a new heading is not
    // sent unless the debug switch forces it.
    if (mTexture == mMinimap->mTexture && !gAlwaysChangeDisplayParameters)
    {
        return;
    }
    mTexture = mMinimap->mTexture;
    fCall("tInGameRoot.fSetMinimapTexture", {Ekr::tFuiFunction::fString(fPathText(mTexture)),
                                             Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(heading))});
}
} // namespace Gav::Gui
