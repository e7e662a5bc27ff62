#pragma once

// Pieces that break off a unit or a prop fly as debris: each piece gets a debris logic, which
// throws it with the carrier's and the ejection velocity, lets it fall and deletes it when its
// lifetime has run out.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Gav
{
// One row of the game's debris table.
struct tDebrisSettings
{
    Ekr::f32 mLifetime = 4.0f;
    // Upward speed added to every launch.
    Ekr::f32 mEjectSpeed = 4.0f;
    Ekr::f32 mGravity = 9.81f;
};

class tDebrisLogic : public Ekr::tLogic
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    explicit tDebrisLogic(const tDebrisSettings& settings) noexcept : mSettings(settings) {}

    // Throws the piece with the sum of both velocities and moves it by the first step.
    void fLaunch(const Ekr::Math::tVec3f& carrierVelocity, const Ekr::Math::tVec3f& ejection, Ekr::f32 step);
    // Moves each piece under the parent (keeping its world placement), gives it a debris logic
    // and launches it with the push.
    static void fLaunchAll(const Ekr::tGrowableArray<Ekr::tEntity*>& pieces, const Ekr::Math::tVec3f& push,
                           Ekr::f32 frameTime, Ekr::tEntity* parent, const tDebrisSettings& settings,
                           const Ekr::Math::tVec3f& carrierVelocity = Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));

    tLogic* fQueryDerived(const Ekr::tLogicClassToken& token) override;
    void fOnSpawn() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 frameTime) override;

    const Ekr::Math::tVec3f& fVelocity() const noexcept { return mVelocity; }
    Ekr::f32 fLifeLeft() const noexcept { return mLifeLeft; }

private:
    void fMove(Ekr::f32 step);

    tDebrisSettings mSettings;
    Ekr::Math::tVec3f mVelocity{0.0f, 0.0f, 0.0f};
    Ekr::f32 mLifeLeft = 0.0f;
};
} // namespace Gav
