/*
 * Pairs each service method with a settable answer field and routes the call through fAnswer, the
 * one place where the reply is chosen. Besides the field and the arguments, fAnswer receives two
 * closures: one forwards to the same method of fBase(), the other runs the default of
 * tShellCameraServices. A new service method needs the same trio of field, override and closures
 * to be settable from a test.
 */
#pragma once

// The shell camera services a test gives the answers it sets.

#include "game/camera/tShellCameraServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeShellCameraServices : public tFakeService<tShellCameraServices>
{
public:
    using tFakeService::tFakeService;

    // The signatures repeat the parameters of the overrides in order, because the arguments are
    // passed on to the answer just as they came in.
    tFakeAnswer<Ekr::f32(Ekr::tLogic&, tPlayer*, Ekr::f32)> mSteer;
    tFakeAnswer<void(Ekr::tLogic&, tShellCamera*)> mFollow;
    tFakeAnswer<void(Ekr::tLogic&)> mDetonate;
    tFakeAnswer<bool(Ekr::tEntity&, Ekr::Math::tMat3f&)> mAttachPoint;
    // The last parameter is a reference, so an answer can hand back a ray parameter as well as its
    // bool.
    tFakeAnswer<bool(const Ekr::Math::tVec3f&, const Ekr::Math::tVec3f&, Ekr::tLogic&, Ekr::f32&)> mGroundRay;
    tFakeAnswer<void(tPlayer*, Ekr::f32)> mFilmExposure;
    tFakeAnswer<void(tPlayer*, Ekr::f32)> mTimeInCamera;
    tFakeAnswer<tCameraControllerStack*(tPlayer*)> mCameraStack;

    Ekr::f32 fSteer(Ekr::tLogic& shell, tPlayer* player, Ekr::f32 dt) override
    {
        // The class name in the second closure switches virtual dispatch off; a plain fSteer call
        // there would enter this override again and never end. Both closures capture by reference,
        // so they are valid only until this call returns.
        return fAnswer(
            mSteer, [&] { return fBase().fSteer(shell, player, dt); },
            [&] { return tShellCameraServices::fSteer(shell, player, dt); }, shell, player, dt);
    }
    void fFollow(Ekr::tLogic& shell, tShellCamera* camera) override
    {
        // Returning the result is legal in a void method because the expression is itself void,
        // which lets these overrides keep the shape of the others.
        return fAnswer(
            mFollow, [&] { return fBase().fFollow(shell, camera); },
            [&] { return tShellCameraServices::fFollow(shell, camera); }, shell, camera);
    }
    void fDetonate(Ekr::tLogic& shell) override
    {
        return fAnswer(
            mDetonate, [&] { return fBase().fDetonate(shell); },
            [&] { return tShellCameraServices::fDetonate(shell); }, shell);
    }
    bool fAttachPoint(Ekr::tEntity& shell, Ekr::Math::tMat3f& point) override
    {
        // The caller's own matrix goes into both closures and the argument list, so whichever of
        // them runs writes its result straight to the caller.
        return fAnswer(
            mAttachPoint, [&] { return fBase().fAttachPoint(shell, point); },
            [&] { return tShellCameraServices::fAttachPoint(shell, point); }, shell, point);
    }
    bool fGroundRay(const Ekr::Math::tVec3f& from, const Ekr::Math::tVec3f& delta, Ekr::tLogic& followed,
                    Ekr::f32& t) override
    {
        // As with the attach point, t is the caller's variable on every route; the bool tells
        // whether there was a hit.
        return fAnswer(
            mGroundRay, [&] { return fBase().fGroundRay(from, delta, followed, t); },
            [&] { return tShellCameraServices::fGroundRay(from, delta, followed, t); }, from, delta, followed,
            t);
    }
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override
    {
        return fAnswer(
            mFilmExposure, [&] { return fBase().fFilmExposure(player, scale); },
            [&] { return tShellCameraServices::fFilmExposure(player, scale); }, player, scale);
    }
    void fTimeInCamera(tPlayer* player, Ekr::f32 dt) override
    {
        return fAnswer(
            mTimeInCamera, [&] { return fBase().fTimeInCamera(player, dt); },
            [&] { return tShellCameraServices::fTimeInCamera(player, dt); }, player, dt);
    }
    tCameraControllerStack* fCameraStack(tPlayer* player) override
    {
        // The answer's pointer is returned as it is, and this class takes no ownership of the
        // stack.
        return fAnswer(
            mCameraStack, [&] { return fBase().fCameraStack(player); },
            [&] { return tShellCameraServices::fCameraStack(player); }, player);
    }
};
} // namespace Gav
