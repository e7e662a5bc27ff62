#pragma once

// Cover (script class "CoverLogic"): a box-shaped shape entity of the level marked as something a
// steered soldier can take cover behind, from the side opposite its box's third axis (the front
// face). Spawned covers join the current level's cover list, in spawn order (main thread). A tCoverSpot pins a soldier to a
// cover's front, 1.0 in front of the face at the soldier's place along the cover, and decides
// which way a stick push leaves it: back away, vault over, switch to a cover near by or across a
// gap, or roll sideways.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tObb.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <vector>

namespace Ekr
{
class tScriptVm;
class tShapeEntity;
} // namespace Ekr

namespace Gav
{
namespace CoverDevVars
{
extern Ekr::tDevVarFloat gDetectRadius;
extern Ekr::tDevVarFloat gDiveAcrossGapDistance;
} // namespace CoverDevVars

class tCoverLogic : public tDerivedLogic<tCoverLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // A cover whose entity is a shape entity joins the list; it leaves at its deletion.
    void fOnSpawn() override;
    void fOnDelete() override;

    // The current level's covers, in spawn order; none without a level.
    static const std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& fSpawned() noexcept;
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};

class tCoverSpot;
using tCoverSpotPtr = Ekr::tRefCounterPtr<tCoverSpot>;

struct tCoverExit
{
    // -1 nothing, 1 the move in mMove (a COVER_EXIT_MOVE value), 2 back away from the cover.
    Ekr::s32 mAction = -1;
    Ekr::s32 mMove = 0;
    // The cover the switch moves go to.
    tCoverSpotPtr mTarget;
};

class tCoverSpot : public Ekr::tRefCounter
{
public:
    // The first listed cover but the excluded one that has the point in front of its front face,
    // within the detect radius and its length; null when none does.
    static tCoverSpotPtr fFindAt(const Ekr::Math::tVec3f& point, const Ekr::tEntity* excluded);
    // The cover at the unit's position, none excluded; null for a unit without an entity.
    static tCoverSpotPtr fFindAtUnit(const Ekr::tLogic& unit);

    // The cover's world box: centre, unit axes (along, up, into the cover) and half extents.
    Ekr::Math::tObbf fCoverBox() const;
    // Follows the cover and the point: the place along the cover (clamped to its length) and the
    // spot 1.0 in front of the front face there.
    void fRefresh(const Ekr::Math::tVec3f& point);
    Ekr::Math::tVec3f fPosition() const noexcept { return mFrame.fTranslation(); }
    // Which way a push along the world direction leaves the cover from the position.
    void fDecideExit(const Ekr::Math::tVec3f& direction, const Ekr::Math::tVec3f& position,
                     tCoverExit& exit) const;

    Ekr::tRefCounterPtr<Ekr::tShapeEntity> mCoverEntity;
    Ekr::f32 mStandOff = 1.0f;
    Ekr::f32 mAlong = 0.0f;
    // The cover's axes; the translation is the box centre when made, the spot after a refresh.
    Ekr::Math::tMat3f mFrame = Ekr::Math::tMat3f::cIdentity;
};
} // namespace Gav
