#pragma once

// A test's player cameras for mobile turrets: the function answers while the fake lives.

#include "game/vehicle/tMobileTurretServices.hpp"

#include <functional>
#include <utility>

namespace Gav
{
class tFakeMobileTurretServices final : public tMobileTurretServices
{
public:
    using tCamera = std::function<bool(Ekr::s32 player, Ekr::Math::tMat3f& camera)>;
    explicit tFakeMobileTurretServices(tCamera camera) : mCamera(std::move(camera)) {}

    bool fPlayerCamera(Ekr::s32 player, Ekr::Math::tMat3f& camera) override { return mCamera(player, camera); }

private:
    tCamera mCamera;
    tScoped mScope{*this};
};
} // namespace Gav
