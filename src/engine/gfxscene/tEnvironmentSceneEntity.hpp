#pragma once

// The scene-reference entity of a level's scene and of scenes spawned at run time that also
// carry an environment: once its scene has loaded, it hands the scene's atmosphere (ambient
// occlusion, fogs, depth of field, tone mapping) to the screen's scene lighting and sets the
// scene's colours for animated lights, particles and attached trails.

#include "engine/resource/depot/tResource.hpp"
#include "engine/scene/files/tSceneRefEntity.hpp"
#include "engine/scene/render/tSceneLightingTarget.hpp"

namespace Ekr
{
namespace lip
{
struct tSceneGraphDefaultAtmosphere;
struct tSceneGraphFile;
struct tSceneGraphDefaultWind;
} // namespace lip

namespace Gfx
{
class tEnvironmentSceneEntity : public tSceneRefEntity
{
public:
    static const tLogicClassToken cClassToken;

    // Asks for the scene's load and hears when it has loaded: the children are then cleared
    // and, when `spawnOnLoad` is set and the entity is in a scene graph, the scene's objects
    // spawned below it again.
    explicit tEnvironmentSceneEntity(const tResourcePtr& sceneResource, bool spawnOnLoad = false);
    ~tEnvironmentSceneEntity() override;
    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Clearing the children on a load does not make the entity delete itself.
    void fOnEmptyNest() override;
    bool fIsClearingChildren() const noexcept { return mClearingChildren != 0; }
    void fOnSceneLoaded(bool success);
    // The scene's default light, when it has one, spawned below the parent; a spawn on load puts
    // it below this entity after the scene's objects (so a load clears it with the other children).
    void fMakeDefaultLight(tEntity& parent);

    // The scene's global block (its wind) into the scene-lighting settings; nothing while the
    // scene is not loaded or has none.
    void fApplyGlobalSettings() const;
    static void fApplyGlobalBlock(const lip::tSceneGraphDefaultWind& block);

    // The environment of the loaded scene, committed as the level's (alt: as a spawned
    // scene's); nothing while the scene is not loaded or has no environment.
    void fApplyEnvironment(tSceneLightingTarget& target) const;
    void fApplyEnvironmentAlt(tSceneLightingTarget& target) const;
    // The same for a scene file held elsewhere (a level's map): nothing for a null file or one
    // without an environment.
    static void fApplySceneEnvironment(const lip::tSceneGraphFile* scene, tSceneLightingTarget& target,
                                       bool alt);
    static void fApplyAtmosphere(const lip::tSceneGraphDefaultAtmosphere& atmosphere,
                                 tSceneLightingTarget& target, bool alt);

private:
    static void fLoaded(void* object, tResource& resource, u32 success);

    tResource::tObserver mLoaded{this, &tEnvironmentSceneEntity::fLoaded};
    u32 mClearingChildren = 0;
    bool mSpawnOnLoad = false;
};
} // namespace Gfx
} // namespace Ekr
