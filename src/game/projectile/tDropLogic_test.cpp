#include "game/projectile/tDropLogic.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/projectile/ProjectileScene_test.hpp"

#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

// A spatial entity whose ray test hits at the very end of the ray.
class tEndOfRayTarget : public Ekr::tSpatialEntity
{
public:
    explicit tEndOfRayTarget(const Ekr::Math::tAabbf& box) : tSpatialEntity(box, 0xFFFF) {}
    void fRayCast(const Ekr::Math::tRayf&, Ekr::tRayCastHit& hit) override
    {
        hit.mFraction = 1.0f;
        hit.mNormal = tVec3f(0.0f, 1.0f, 0.0f);
    }
};

class Drops : public tProjectileScene
{
protected:
    tDropLogic* fDrop(const tVec3f& at, const tVec3f& velocity)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        tDropLogic* drop = new tDropLogic();
        drop->fSetLaunchVelocity(velocity);
        entity->fAcquireLogic(drop);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&fRoot());
        mUnits.push_back(entity);
        return drop;
    }
};

// One step of 1 s from rest: the velocity first, then the position with it.
TEST_F(Drops, OneSecondFromRestFallsTheFullStep)
{
    tDropLogic* drop = fDrop(tVec3f(0.0f, 50.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
    drop->fStep(1.0f);
    EXPECT_FLOAT_EQ(drop->fDropVelocity().y, -9.8f);
    EXPECT_FLOAT_EQ(drop->fDropPosition().y, 50.0f - 9.8f);
    EXPECT_FLOAT_EQ(drop->fNextXForm().fTranslation().y, 50.0f - 9.8f);
    EXPECT_FLOAT_EQ(drop->fDropVelocity().x, 0.0f);
    EXPECT_TRUE(drop->fFalling());
}

// A contact exactly at the end of the step lands the drop there; it stays and is not deleted.
TEST_F(Drops, AContactAtTheEndOfTheStepLandsIt)
{
    Ekr::tEntity* ground =
        new tEndOfRayTarget(Ekr::Math::tAabbf(tVec3f(-5.0f, -10.0f, -5.0f), tVec3f(5.0f, 100.0f, 5.0f)));
    ground->fAttachAndSpawn(&fRoot());
    tDropLogic* drop = fDrop(tVec3f(0.0f, 50.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
    fFrame(0.5f);
    ASSERT_NE(drop->fHitEntity(), nullptr) << "fraction 1.0 counts";
    const f32 contact = drop->fNextXForm().fTranslation().y;
    EXPECT_FLOAT_EQ(contact, 50.0f - 2.45f);
    fFrame(0.5f);
    fFrame(0.5f);
    EXPECT_FALSE(drop->fFalling());
    EXPECT_FLOAT_EQ(drop->fOwnerEntity()->fGetPosition().y, contact);
    const f32 landed = drop->fOwnerEntity()->fGetPosition().y;
    fFrame(0.5f);
    fFrame(0.5f);
    EXPECT_FLOAT_EQ(drop->fOwnerEntity()->fGetPosition().y, landed) << "it stays";
    EXPECT_FALSE(drop->fIsDead());
}

// The level's default box holds y within 100: a drop at -99 is out after half a second
// (-99 - 2.45) and is deleted in the step after.
class DropsInALevel : public tProjectileLevelScene
{
};

TEST_F(DropsInALevel, ADropLeavingTheLevelBoxIsDeleted)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    tDropLogic* drop = new tDropLogic();
    entity->fAcquireLogic(drop);
    entity->fMoveTo(tVec3f(0.0f, -99.0f, 0.0f));
    entity->fAttachAndSpawn(&fRoot());
    mUnits.push_back(entity);
    fFrame(0.5f);
    EXPECT_TRUE(drop->fIsEndPending());
    fFrame(0.5f);
    EXPECT_TRUE(drop->fIsDead());
}
} // namespace
} // namespace Gav
