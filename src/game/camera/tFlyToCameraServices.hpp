#pragma once

// What a fly-to camera asks of the world: the closest surface along its view. The player's
// cameras provide the scene's ray query; without it no surface is ever met.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
class tFlyToCameraServices : public tService<tFlyToCameraServices>
{
public:
    virtual ~tFlyToCameraServices() = default;

    // The closest hit of the segment from `origin` to `origin + delta`: its parameter in [0, 1].
    virtual bool fRayQuery(const Ekr::Math::tVec3f& /*origin*/, const Ekr::Math::tVec3f& /*delta*/,
                           Ekr::f32& /*hitParameter*/)
    {
        return false;
    }
};
} // namespace Gav
