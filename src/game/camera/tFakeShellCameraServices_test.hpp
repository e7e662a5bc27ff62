#pragma once

// The shell camera services a test gives the answers it sets.

#include "game/camera/tShellCameraServices.hpp"
#include "game/services/tFakeService_test.hpp"

#include <functional>

namespace Gav
{
class tFakeShellCameraServices : public tFakeService<tShellCameraServices>
{
public:
    using tFakeService::tFakeService;

    std::function<Ekr::f32(Ekr::tLogic& shell, tPlayer* player, Ekr::f32 dt)> mSteer;
    std::function<void(Ekr::tLogic& shell, tShellCamera* camera)> mFollow;
    std::function<void(Ekr::tLogic& shell)> mDetonate;
    std::function<bool(Ekr::tEntity& shell, Ekr::Math::tMat3f& point)> mAttachPoint;
    std::function<bool(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& delta, Ekr::tLogic& followed,
                       Ekr::f32& t)>
        mGroundRay;
    std::function<void(tPlayer* player, Ekr::f32 scale)> mFilmExposure;
    std::function<void(tPlayer* player, Ekr::f32 dt)> mTimeInCamera;
    std::function<tCameraControllerStack*(tPlayer* player)> mCameraStack;

    Ekr::f32 fSteer(Ekr::tLogic& shell, tPlayer* player, Ekr::f32 dt) override
    {
        return mSteer ? mSteer(shell, player, dt) : fBase().fSteer(shell, player, dt);
    }
    void fFollow(Ekr::tLogic& shell, tShellCamera* camera) override
    {
        mFollow ? mFollow(shell, camera) : fBase().fFollow(shell, camera);
    }
    void fDetonate(Ekr::tLogic& shell) override { mDetonate ? mDetonate(shell) : fBase().fDetonate(shell); }
    bool fAttachPoint(Ekr::tEntity& shell, Ekr::Math::tMat3f& point) override
    {
        return mAttachPoint ? mAttachPoint(shell, point) : fBase().fAttachPoint(shell, point);
    }
    bool fGroundRay(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& delta, Ekr::tLogic& followed,
                    Ekr::f32& t) override
    {
        return mGroundRay ? mGroundRay(from, delta, followed, t)
                          : fBase().fGroundRay(from, delta, followed, t);
    }
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override
    {
        mFilmExposure ? mFilmExposure(player, scale) : fBase().fFilmExposure(player, scale);
    }
    void fTimeInCamera(tPlayer* player, Ekr::f32 dt) override
    {
        mTimeInCamera ? mTimeInCamera(player, dt) : fBase().fTimeInCamera(player, dt);
    }
    tCameraControllerStack* fCameraStack(tPlayer* player) override
    {
        return mCameraStack ? mCameraStack(player) : fBase().fCameraStack(player);
    }
};
} // namespace Gav
