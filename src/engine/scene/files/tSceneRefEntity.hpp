#pragma once

// The entity that places a whole scene file: it holds the scene's resource and spawns the
// scene's object definitions as its own children. Scene files nest through it, and the
// child-spawning routines of entities wrap every scene file they spawn in one.

#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <string>

namespace Ekr
{
struct tSpawnContext;
namespace lip
{
struct tEntityDefProperties;
struct tSceneGraphFile;
struct tSceneLODSettings;
struct tSceneRefEntityDef;
} // namespace lip

class tScriptVm;

class tSceneRefEntity : public tEntity
{
public:
    static const tLogicClassToken cClassToken;

    explicit tSceneRefEntity(const tResourcePtr& sceneResource) noexcept;
    ~tSceneRefEntity() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Loads the scene first when it has not finished loading; gives the logic's animation an
    // animated skeleton of the skeleton file the scene names, passes it down the subtree and
    // tells the logic its animatable is ready; then the entity's own spawn.
    void fOnSpawn() override;
    void fOnDelete() override;
    // The last child left: without a logic the entity deletes itself (deferred), otherwise
    // the logic hears of it. Nothing while the entity is being deleted.
    void fOnEmptyNest() override;
    // Hangs the entity on its scene's bone, then passes the skeleton to the children.
    tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override;
    // The definition that placed the entity (or the one its proxy was placed by); null for a
    // scene spawned from script or code.
    const tProxySpawnData* fProxySpawnData() const override;

    const tResourcePtr& fSceneResource() const noexcept { return mSceneResource; }
    // The loaded scene file; null while the resource holds no accepted image.
    const lip::tSceneGraphFile* fSceneFile() const noexcept;
    // The path of the scene resource; the null path without one.
    tFilePathPtr fResourcePath() const;
    // The scene-reference definition that placed the entity; null for none or another kind.
    const lip::tSceneRefEntityDef* fDefinition() const noexcept;
    void fSetSpawnData(const tProxySpawnData& data) { mSpawnData = data; }
    bool fIsDeleting() const noexcept { return mDeleting != 0; }

    // Gives the entity its scene's properties (with `override` on top when a placing
    // definition has its own), runs the creation script, spawns the scene's objects below
    // the entity, tells each direct child the scene has spawned, then runs the placement
    // script. Nothing when the scene is not loaded or is already being spawned further up
    // (a scene that contains itself).
    void fSpawnContents(const tSpawnContext& context, const lip::tEntityDefProperties* override);

    // Gives every renderable below the entity the placing definition's level-of-detail
    // settings, else the scene's own; nothing when neither has any.
    void fApplyLodSettings(const lip::tSceneLODSettings* placing);

    // Whether spawning the scene below `parent` would place a scene inside itself: the scene
    // is being spawned right now, or an ancestor of `parent` holds it.
    static bool fWouldRecurse(const tEntity* parent, const tResource* scene) noexcept;

    // Creates the scene-reference entity of a scene file at the path (source or compiled
    // name), loading the scene first; null when it cannot be had or would recurse below
    // `parent`. Each check reports through its error variable (the immediate spawn's own).
    static tRefCounterPtr<tSceneRefEntity> fCreateForPath(const tFilePathPtr& path, const tEntity* parent,
                                                          const void* requester, bool immediate);

    // Makes the entities' spawning members (`tEntity::fSpawnChild` and its kin) spawn scene
    // files through this class. Setting a scene depot does it.
    static void fInstallSceneFileSpawning() noexcept;

    // "SceneRefEntity", derived from "Entity".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    void fSetUpSkeleton();

    tResourcePtr mSceneResource;
    u32 mDeleting = 0;
    tProxySpawnData mSpawnData;
};

// Level-of-detail settings reach every renderable below the entity: the fade with the entity as
// origin, then the distance overrides when either is set.
void fApplySceneLod(tEntity& entity, const lip::tSceneLODSettings& lod);

// Called with every scene-reference definition asked for the resources it needs; the game
// installs it at start-up. A null function removes it.
void fSetCollectionHook(void* user, void (*hook)(void* user, const lip::tSceneRefEntityDef& def)) noexcept;

// Called for each scene-reference definition before the depot is asked for the scene it places
// (when its scene loads, and again when its bounds are refreshed and its entities spawn, so the
// answer must not change while the scene is loaded). It may replace the id the definition
// loads; the stored definition keeps its own. The game installs its swaps by country here.
struct tEntityDescLoadHook
{
    void* mUser = nullptr;
    void (*mSwap)(void* user, const lip::tEntityDef& def, tResourceId& id) = nullptr;
};
// Installs the hook; one with a null function removes it.
void fSetEntityDescLoadHook(const tEntityDescLoadHook& hook) noexcept;
const tEntityDescLoadHook& fEntityDescLoadHook() noexcept;
// The id a scene-reference definition loads: its own, as the installed hook leaves it.
tResourceId fSceneRefResourceId(const lip::tSceneRefEntityDef& def);

// The entity itself or its nearest ancestor that places a scene file; null when none does.
tSceneRefEntity* fFirstSceneRefAncestor(tEntity* entity) noexcept;
// The resource path of that entity as text; "" when there is none.
std::string fSceneResourcePath(tEntity* entity);
} // namespace Ekr
