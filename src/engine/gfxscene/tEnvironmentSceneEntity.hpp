#pragma once

// The scene-reference entity of a level's scene and of scenes spawned at run time that also
// carry an environment: once its scene has loaded, it hands the scene's atmosphere (ambient
// occlusion, fogs, depth of field, tone mapping) to the screen's scene lighting and sets the
// scene's colours for animated lights, particles and attached trails.

#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/render/tSceneLightingTarget.hpp"

namespace Ekr
{
namespace lip
{
struct tSceneGraphDefaultAtmosphere;
} // namespace lip

namespace Gfx
{
class tEnvironmentSceneEntity : public tSceneRefEntity
{
public:
    static const tLogicClassToken cClassToken;

    using tSceneRefEntity::tSceneRefEntity;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;

    // The environment of the loaded scene, committed as the level's (alt: as a spawned
    // scene's); nothing while the scene is not loaded or has no environment.
    void fApplyEnvironment(tSceneLightingTarget& target) const;
    void fApplyEnvironmentAlt(tSceneLightingTarget& target) const;
    static void fApplyAtmosphere(const lip::tSceneGraphDefaultAtmosphere& atmosphere,
                                 tSceneLightingTarget& target, bool alt);
};
} // namespace Gfx
} // namespace Ekr
