/*
 * Places one scene inside another: a definition, a path or a proxy is turned into a depot
 * resource, and an entity is made that holds the resource and spawns the scene's objects below
 * itself. The definition route enters through the operations table and the path routes through
 * functions installed into tEntity; both end in fSpawnContents, which applies properties, runs
 * scripts and creates the children. A process-wide list of scenes being spawned, together with the
 * chain of parents, stops a scene from nesting in itself. The load hook can replace what a
 * definition refers to before the depot is asked.
 */
#include "engine/scene/files/tSceneRefEntity.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/scene/files/SceneDepot.hpp"
#include "engine/scene/files/tAttachmentEntity.hpp"
#include "engine/scene/files/tEntityDef.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
// The checks of the spawning routines, each with an error-report variable made the first time a
// routine reaches it. The outcome never depends on the level; "Log" and above write a line.
enum tSpawnCheck : u32
{
    // The values index both cSpawnCheckVariables and the array of made variables, so a new check
    // goes before the count, with its table row at the same position.
    cSpawnCheckStillLoading,
    cSpawnCheckNeverLoaded,
    cSpawnCheckImmediateEmpty,
    cSpawnCheckImmediateNullPath,
    cSpawnCheckImmediateMissing,
    cSpawnCheckImmediateStillLoading,
    cSpawnCheckImmediateNotLoading,
    cSpawnCheckCount
};

struct tSpawnCheckVariable
{
    const char* mName;
    u32 mDefault;
};
// Report levels are positions in the list of level names in fSpawnCheckVariable: 0 None, 1 Log, 2
// Warning, 3 Assert.
constexpr u32 cSpawnReportWarning = 2;
constexpr u32 cSpawnReportAssert = 3;
constexpr tSpawnCheckVariable cSpawnCheckVariables[cSpawnCheckCount] = {
    {"Resources_Errors_SpawnWhileStillLoading", cSpawnReportWarning},
    {"Resources_Errors_SpawnWhileNeverLoaded", cSpawnReportAssert},
    {"Resources_Errors_SpawnImmediate_EmptyEkrml", cSpawnReportAssert},
    {"Resources_Errors_SpawnImmediate_NullSquirrelVar", cSpawnReportAssert},
    {"Resources_Errors_SpawnImmediate_NonexistantEkrml", cSpawnReportAssert},
    {"Resources_Errors_SpawnImmediate_EkrmlStillLoading", cSpawnReportWarning},
    {"Resources_Errors_SpawnImmediate_EkrmlNotLoading", cSpawnReportAssert},
};
// Made on first use: declared, so that option files that set them name no unknown setting.
const struct tDeclareSpawnChecks
{
    tDeclareSpawnChecks()
    {
        for (const tSpawnCheckVariable& variable : cSpawnCheckVariables)
        {
            // Only the name is announced during static initialisation; the variable with its
            // default level is made by fSpawnCheckVariable.
            tDevMenu::fInstance().fDeclareLaterVariable(variable.mName);
        }
    }
} cDeclareSpawnChecks;

tDevVarEnum& fSpawnCheckVariable(tSpawnCheck check)
{
    static const char* const cLevels[] = {"None", "Log", "Warning", "Assert"};
    static const tEnumNames cLevelNames("ErrorReport", cLevels, 4);
    // Made once each and kept, filed in the dev menu, until the process ends.
    static tDevVarEnum* variables[cSpawnCheckCount] = {};
    // The first report of a check makes its variable; later reports find it in the array and read
    // its current level.
    if (variables[check] == nullptr)
    {
        variables[check] = new tDevVarEnum(cSpawnCheckVariables[check].mName,
                                           cSpawnCheckVariables[check].mDefault, cLevelNames);
    }
    return *variables[check];
}

void fReportSpawnCheck(tSpawnCheck check, const tFilePathPtr& path)
{
    // Level 0 prints nothing, 1 prints the bare line, 2 and 3 put "Warning: " before it. At the
    // default level a scene still loading gives "Warning: Resources_Errors_SpawnWhileStillLoading:
    // 'a/b.ekrml'", with the path as the caller wrote it.
    const u32 level = fSpawnCheckVariable(check);
    if (level >= 1 && level <= cSpawnReportAssert)
    {
        fLogRaw(0, "%s%s: '%s'\n", level >= cSpawnReportWarning ? "Warning: " : "",
                cSpawnCheckVariables[check].mName, path.fCStr());
    }
}

// The scenes whose contents are being spawned right now, innermost last. Never destroyed, like
// the engine's other process-wide lists.
tGrowableArray<const tResource*>& fScenesBeingSpawned()
{
    static tNeverDestroyed<tGrowableArray<const tResource*>> scenes;
    return scenes.fGet();
}

// Marks a scene as being spawned for the length of a block. Scopes nest, so the destructor may
// simply drop the last entry. The list holds plain pointers, so whoever opens a scope must keep
// the resource alive until it closes.
struct tSceneSpawnScope
{
    explicit tSceneSpawnScope(const tResource* scene) { fScenesBeingSpawned().fPushBack(scene); }
    ~tSceneSpawnScope() { fScenesBeingSpawned().fSetCount(fScenesBeingSpawned().fCount() - 1); }
    // A copy would remove a second entry when it ends, and with it the mark of an outer scene.
    tSceneSpawnScope(const tSceneSpawnScope&) = delete;
    tSceneSpawnScope& operator=(const tSceneSpawnScope&) = delete;
};

tEntityDescLoadHook& fLoadHook() noexcept
{
    static tEntityDescLoadHook hook;
    return hook;
}

// Spawning, bounds and resource collection all look up their scene through here, so the load hook
// affects the three alike. The result is null without a depot or when the path is empty.
tResourcePtr fSceneRefQuery(const lip::tSceneRefEntityDef& def)
{
    tResourceDepot* depot = fSceneDepot();
    const tResourceId id = fSceneRefResourceId(def);
    if (depot == nullptr || id.mPath.fEmpty())
    {
        return tResourcePtr();
    }
    return depot->fQuery(id);
}

const lip::tSceneGraphFile* fSceneRefFileOf(const tResourcePtr& resource) noexcept
{
    return resource ? resource->fFileAs<lip::tSceneGraphFile>(Rtti::FixedId::tSceneGraphFile) : nullptr;
}

// An unchecked cast: it holds only for scene-reference definitions, which are the ones the
// operations below are meant to be called with.
const lip::tSceneRefEntityDef& fSceneRefDef(const lip::tEntityDef& def) noexcept
{
    return reinterpret_cast<const lip::tSceneRefEntityDef&>(def);
}

// Answers for the kind of definition, without looking at the scene; whether bounds can be had now
// is told by the update function.
bool fSceneRefHasReferencedBounds(const lip::tEntityDef&)
{
    return true;
}

// Returns false, leaving the definition's bounds as they were, when there is no scene file to
// read. A scene with invalid bounds still counts as updated, but the old bounds stay.
bool fSceneRefUpdateReferencedBounds(lip::tEntityDef& def)
{
    const tResourcePtr resource = fSceneRefQuery(fSceneRefDef(def));
    const lip::tSceneGraphFile* scene = fSceneRefFileOf(resource);
    if (scene == nullptr)
    {
        return false;
    }
    if (scene->mBounds.fIsValid())
    {
        // The scene's box is in the scene's own space; the definition's placement carries it into
        // the space the definition is placed in.
        def.mBounds = scene->mBounds.fTransform(def.mObjectToLocal);
    }
    return true;
}

using tSceneRefCollectionHook = void (*)(void* user, const lip::tSceneRefEntityDef& def);
void* gSceneRefCollectionUser = nullptr;
tSceneRefCollectionHook gSceneRefCollectionHook = nullptr;

void fSceneRefCollectResources(const lip::tEntityDef& def, tResourcePtrArray& out)
{
    const lip::tSceneRefEntityDef& ref = fSceneRefDef(def);
    // The hook is called before the lookup and whatever its outcome, so it also hears of
    // references whose resource cannot be found.
    if (gSceneRefCollectionHook != nullptr)
    {
        gSceneRefCollectionHook(gSceneRefCollectionUser, ref);
    }
    if (tResourcePtr resource = fSceneRefQuery(ref))
    {
        out.fPushBack(resource);
    }
}

// Places the referenced scene below the request's parent, combining the creation flags the
// spawn was handed with the definition's own.
void fSceneRefSpawn(const lip::tEntityDef& def, const tSpawnRequest& request)
{
    const lip::tSceneRefEntityDef& ref = fSceneRefDef(def);
    const tResourcePtr resource = fSceneRefQuery(ref);
    const lip::tSceneGraphFile* scene = fSceneRefFileOf(resource);
    // Nothing is spawned, and nothing reported, when any of these fails. If scene A places B and B
    // places A, the inner A is refused here because A is still on the list of scenes being
    // spawned.
    if (scene == nullptr || request.mParent == nullptr ||
        tSceneRefEntity::fWouldRecurse(request.mParent, resource.fGetRawPtr()))
    {
        return;
    }
    const tRefCounterPtr<tSceneRefEntity> entity(new tSceneRefEntity(resource));
    // The definition is a plain pointer into a file image, so the resource of that image travels
    // with it.
    const tProxySpawnData spawnData{&def, tResourcePtr(request.mResource)};
    // A definition naming a bone hangs the scene below an attachment point of its own, placed
    // where the definition says; otherwise the entity itself is placed there.
    tEntity* parent = request.mParent;
    if (tAttachmentEntity::fIsAskedFor(spawnData))
    {
        parent = tAttachmentEntity::fSpawnPlacement(spawnData, *request.mParent, def.mObjectToLocal);
    }
    else
    {
        entity->fSetParentRelativeXForm(def.mObjectToLocal);
    }
    entity->fReparentDeferred(parent);

    const tSpawnContext none;
    // The combined flags go on to the objects of the referenced scene, so flags handed down from
    // outside reach nested scenes as well.
    const tSpawnContext combined =
        lip::fCombine(request.mContext != nullptr ? *request.mContext : none, def.mProperties.mCreationFlags);

    // Set before the contents, so that scripts run while spawning can already ask for the
    // definition.
    entity->fSetSpawnData(spawnData);
    entity->fSpawnContents(combined, &def.mProperties);
    // Comes last because the settings are pushed through the subtree, which exists only once the
    // contents are spawned.
    entity->fApplyLodSettings(ref.mLODSettings.get());
}
} // namespace

// Applies the fade to the whole subtree, then the distance overrides. Two zero distances mean no
// override, and the renderables keep theirs. If just one is set, both are written: medium 0 and
// far 50 store 0 and 50 in each renderable.
void fApplySceneLod(tEntity& entity, const lip::tSceneLODSettings& lod)
{
    Gfx::tRenderableEntity::fSetFadeRecursive(entity, &entity, lod.mFadeSetting, 0, lod.mFadeOverride, 0.0f);
    if (lod.mLODMediumDistanceOverride != 0.0f || lod.mLODFarDistanceOverride != 0.0f)
    {
        Gfx::tRenderableEntity::fForEachRenderable(entity,
                                                   [&lod](Gfx::tRenderableEntity& renderable)
                                                   {
                                                       renderable.mLodMediumOverride =
                                                           lod.mLODMediumDistanceOverride;
                                                       renderable.mLodFarOverride =
                                                           lod.mLODFarDistanceOverride;
                                                   });
    }
}

void fSetEntityDescLoadHook(const tEntityDescLoadHook& hook) noexcept
{
    // A hook without a function clears the whole record, so no user pointer stays behind.
    fLoadHook() = hook.mSwap != nullptr ? hook : tEntityDescLoadHook{};
}

const tEntityDescLoadHook& fEntityDescLoadHook() noexcept
{
    return fLoadHook();
}

// Gives the id to ask the depot for. It starts from the definition's class id and path, and the
// hook may change this copy; the stored definition keeps its own reference.
tResourceId fSceneRefResourceId(const lip::tSceneRefEntityDef& def)
{
    tResourceId id{def.mReferenceFile.mCid,
                   tFilePathPtr(tFilePathPtr::fShareId(def.mReferenceFile.mPath.fId()))};
    // A reference of no path loads nothing, whatever a hook would make of it.
    const tEntityDescLoadHook& hook = fLoadHook();
    if (hook.mSwap != nullptr && !id.mPath.fEmpty())
    {
        hook.mSwap(hook.mUser, def.base, id);
    }
    return id;
}

void fSetCollectionHook(void* user, void (*hook)(void* user, const lip::tSceneRefEntityDef& def)) noexcept
{
    // There is one hook at a time: a new one replaces the last, and a null function turns the
    // calls off.
    gSceneRefCollectionUser = user;
    gSceneRefCollectionHook = hook;
}

const tEntityDefOps* fSceneRefEntityDefOps() noexcept
{
    // The entries are positional, so their order must follow tEntityDefOps; null marks operations
    // this kind supplies no function for. The table is static, so the returned pointer stays
    // valid.
    static constexpr tEntityDefOps cOps{&fSceneRefHasReferencedBounds,
                                        &fSceneRefUpdateReferencedBounds,
                                        nullptr,
                                        nullptr,
                                        &fSceneRefSpawn,
                                        &fSceneRefCollectResources,
                                        nullptr,
                                        nullptr};
    return &cOps;
}

// Classes are told apart by the address of this object, not by its text, so there must be just
// one.
const tLogicClassToken tSceneRefEntity::cClassToken{"tSceneRefEntity"};

// Keeps only the resource. The objects come with fSpawnContents, and a resource not loaded yet is
// loaded in fOnSpawn.
tSceneRefEntity::tSceneRefEntity(const tResourcePtr& sceneResource) noexcept : mSceneResource(sceneResource)
{
}

tSceneRefEntity::~tSceneRefEntity()
{
    mDeleting = 1;
    mSceneResource.fRelease();
}

tLogic* tSceneRefEntity::fQueryDerived(const tLogicClassToken& token)
{
    // A token that is not this class's goes to the base, so casts to tEntity and its own bases
    // keep working.
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tSceneRefEntity::fOnSpawn()
{
    // An entity can be made with a resource that is not loaded. It is loaded here, holding up the
    // caller, because the skeleton setup that follows reads the scene file.
    if (mSceneResource && !mSceneResource->fIsLoaded())
    {
        mSceneResource->fLoadDefault(this);
        mSceneResource->fBlockUntilLoaded();
    }
    fSetUpSkeleton();
    tEntity::fOnSpawn();
}

// Makes a skeleton when the scene names a skeleton file and the entity's logic has an animatable;
// lacking either, it does nothing. The logic is told that the animatable is ready only if a
// skeleton was really made.
void tSceneRefEntity::fSetUpSkeleton()
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    const lip::tLoadInPlaceResourcePtr* entry =
        scene != nullptr ? scene->mProperties.mSkeletonFile.get() : nullptr;
    tLogic* logic = fLogic();
    tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
    if (entry == nullptr || animatable == nullptr)
    {
        return;
    }
    const tResourcePtr skeleton(fSubResource(scene->base, *entry));
    if (tSceneSkeleton* made =
            animatable->fCreateSkeleton(skeleton, scene->mSkeletonBinding, scene->mSkeletonBindingInv, *this))
    {
        // The entity's own pass: its scene's bone attachment is for a skeleton above it.
        tEntity::fBindToSkeleton(made);
        logic->fOnAnimatableReady();
    }
}

void tSceneRefEntity::fOnDelete()
{
    // Set before the base deletes anything: if that empties the nest, fOnEmptyNest returns at once
    // and does not delete a second time.
    mDeleting = 1;
    tEntity::fOnDelete();
}

// Chooses who reacts when the last child is gone. An entity without logic deletes itself, native
// logic without a script object gets the call directly, and with a script object the decision is
// left to its OnEmptyNest function. The latter two stay alive unless their handler ends them.
void tSceneRefEntity::fOnEmptyNest()
{
    if (mDeleting != 0)
    {
        return;
    }
    const tLogicHolder& holder = fLogicHolder();
    if (!holder.fHasLogic())
    {
        fDelete();
    }
    else if (!holder.fHasScriptObject())
    {
        holder.fLogic()->fOnEmptyNest();
    }
    else
    {
        holder.fCallScript("OnEmptyNest");
    }
}

tAnimatable* tSceneRefEntity::fBindToSkeleton(tSceneSkeleton* skeleton)
{
    if (const lip::tSceneGraphFile* scene = fSceneFile())
    {
        // The scene may name a bone for itself to hang from; that attachment is made first, then
        // the base does its ordinary pass.
        scene->mProperties.fAttachToBone(*this, skeleton);
    }
    return tEntity::fBindToSkeleton(skeleton);
}

const tProxySpawnData* tSceneRefEntity::fProxySpawnData() const
{
    // Null tells callers that no definition placed this entity; they would otherwise get a record
    // with a null definition.
    return mSpawnData.mDefinition != nullptr ? &mSpawnData : nullptr;
}

const lip::tSceneRefEntityDef* tSceneRefEntity::fDefinition() const noexcept
{
    // The spawn data may have been taken over from a proxy, whose definition need not be a scene
    // reference, so the checked conversion is used here.
    return mSpawnData.mDefinition != nullptr ? fAsSceneRefEntityDef(*mSpawnData.mDefinition) : nullptr;
}

const lip::tSceneGraphFile* tSceneRefEntity::fSceneFile() const noexcept
{
    return fSceneRefFileOf(mSceneResource);
}

void tSceneRefEntity::fApplyLodSettings(const lip::tSceneLODSettings* placing)
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    // The placing definition's settings replace the scene's own as a whole; single fields are not
    // mixed. With neither, nothing is changed.
    const lip::tSceneLODSettings* lod =
        placing != nullptr ? placing : (scene != nullptr ? scene->mLODSettings.get() : nullptr);
    if (lod != nullptr)
    {
        fApplySceneLod(*this, *lod);
    }
}

tFilePathPtr tSceneRefEntity::fResourcePath() const
{
    return mSceneResource ? mSceneResource->fId().mPath : tFilePathPtr();
}

// Finds the scene for a path, loads it if need be and returns a new entity, or null. The entity is
// neither attached nor filled: callers still have to call fSpawnContents and give it a parent. The
// parent passed here serves only the recursion test. The immediate flag picks which checks report;
// an empty, "null" or unknown path is reported only when it is set.
tRefCounterPtr<tSceneRefEntity> tSceneRefEntity::fCreateForPath(const tFilePathPtr& path,
                                                                const tEntity* parent, const void* requester,
                                                                bool immediate)
{
    tResourceDepot* depot = fSceneDepot();
    if (path.fEmpty())
    {
        if (immediate)
        {
            fReportSpawnCheck(cSpawnCheckImmediateEmpty, path);
        }
        return tRefCounterPtr<tSceneRefEntity>();
    }
    // A script's null reaches native code as the text "null".
    if (path.fView() == "null")
    {
        if (immediate)
        {
            tScriptVm::fDumpCallstack();
            fReportSpawnCheck(cSpawnCheckImmediateNullPath, path);
        }
        return tRefCounterPtr<tSceneRefEntity>();
    }
    if (depot == nullptr)
    {
        return tRefCounterPtr<tSceneRefEntity>();
    }
    // Either form of the name works: "a/b.ekrml" is looked up as "a/b.ekrb", and a compiled path
    // stays as it is.
    const tResourcePtr resource =
        depot->fQuery({Rtti::FixedId::tSceneGraphFile, tFilePathPtr(fSceneCompiledPath(path.fView()))});
    if (!resource)
    {
        if (immediate)
        {
            fReportSpawnCheck(cSpawnCheckImmediateMissing, path);
        }
        return tRefCounterPtr<tSceneRefEntity>();
    }
    // A load already under way is waited for, not started again.
    if (resource->fIsLoading())
    {
        fReportSpawnCheck(immediate ? cSpawnCheckImmediateStillLoading : cSpawnCheckStillLoading, path);
        resource->fBlockUntilLoaded();
    }
    // Asked afresh after the wait, not as an else: a load that ended without success also comes
    // here and is tried once more.
    if (!resource->fIsLoaded())
    {
        fReportSpawnCheck(immediate ? cSpawnCheckImmediateNotLoading : cSpawnCheckNeverLoaded, path);
        resource->fLoadDefault(requester);
        resource->fBlockUntilLoaded();
    }
    // A file the loader refused holds no scene: nothing is made of it.
    if (fSceneRefFileOf(resource) == nullptr || fWouldRecurse(parent, resource.fGetRawPtr()))
    {
        return tRefCounterPtr<tSceneRefEntity>();
    }
    return tRefCounterPtr<tSceneRefEntity>(new tSceneRefEntity(resource));
}

// The search begins with the entity itself, so a scene reference finds itself before any scene
// around it.
tSceneRefEntity* fFirstSceneRefAncestor(tEntity* entity) noexcept
{
    for (; entity != nullptr; entity = entity->fParent())
    {
        if (tSceneRefEntity* ref = fLogicCast<tSceneRefEntity>(entity))
        {
            return ref;
        }
    }
    return nullptr;
}

std::string fSceneResourcePath(tEntity* entity)
{
    const tSceneRefEntity* ref = fFirstSceneRefAncestor(entity);
    // The path of the nearest enclosing scene, or an empty string when the entity lies in none.
    return ref != nullptr ? std::string(ref->fResourcePath().fView()) : std::string();
}

// Two searches are needed. The list catches scenes still being filled, even where the parent chain
// does not reach them yet: fSpawnSceneChildImmediate fills its entity before attaching it. The
// chain catches spawns made later, when the outer scene is finished and off the list. The list
// ignores the parent, so a scene cannot be spawned anywhere while its own contents are being
// spawned.
bool tSceneRefEntity::fWouldRecurse(const tEntity* parent, const tResource* scene) noexcept
{
    for (const tResource* spawning : fScenesBeingSpawned())
    {
        if (spawning == scene)
        {
            return true;
        }
    }
    for (const tEntity* ancestor = parent; ancestor != nullptr; ancestor = ancestor->fParent())
    {
        // The cast helper takes a non-const entity; the ancestor is only looked at.
        const auto* ref = fLogicCast<tSceneRefEntity>(const_cast<tEntity*>(ancestor));
        if (ref != nullptr && ref->mSceneResource.fGetRawPtr() == scene)
        {
            return true;
        }
    }
    return false;
}

// Fills the entity in a fixed order: properties, create script, objects, the children's
// after-spawn calls, placed script. An override, the properties of the placing definition, is
// passed to each property and script step, so that it can have its say over the scene's own.
// Without a scene file nothing happens.
void tSceneRefEntity::fSpawnContents(const tSpawnContext& context, const lip::tEntityDefProperties* override)
{
    const lip::tSceneGraphFile* scene = fSceneFile();
    if (scene == nullptr)
    {
        return;
    }
    // Scripts run below may delete this entity or drop its last outside holder, so it is held,
    // along with the resource whose image the scene pointer leads into.
    const tRefCounterPtr<tEntity> keep(this);
    const tResourcePtr resource = mSceneResource;
    // Declared after the resource copy, so it is destroyed first and the list entry goes while the
    // resource is still held.
    const tSceneSpawnScope scope(resource.fGetRawPtr());
    const lip::tEntityDefProperties& own = scene->mProperties;
    if (override != nullptr)
    {
        // Before the script and the objects, so both find the entity with its name, tags and enum
        // values.
        own.fApplyTo(*this, *override, context);
        own.fRunCreateScript(*this, *override);
    }
    else
    {
        own.fApplyTo(*this, context);
        own.fRunCreateScript(*this);
    }
    fSpawnSceneObjects(*scene, *this, context, resource.fGetRawPtr());
    // The count is read again on each pass, since these calls may add or remove children.
    for (u32 i = 0; i < fChildCount(); ++i)
    {
        fChild(i)->fAfterSceneSpawn();
    }
    if (override != nullptr)
    {
        // Last, so the script finds the scene's objects already there.
        own.fRunPlacedScript(*this, *override);
    }
    else
    {
        own.fRunPlacedScript(*this);
    }
}

namespace
{
tScriptObject fSceneRefScriptObject(tSceneRefEntity* entity)
{
    HSQUIRRELVM vm = fCurrentScriptVm();
    if (entity == nullptr || vm == nullptr)
    {
        return tScriptObject();
    }
    // The instance passes over the VM stack: it is read from the top before the pop, and the pop
    // leaves the stack as it was found. A null entity or no current VM gives an empty object.
    fPushScriptInstance(vm, entity);
    tScriptObject instance(vm, -1);
    sq_pop(vm, 1);
    return instance;
}

tScriptObject fSceneRefConvert(tEntity* entity)
{
    // An entity of another class casts to null, so the script gets an empty object and no error.
    return fSceneRefScriptObject(fLogicCast<tSceneRefEntity>(entity));
}
} // namespace

namespace
{
// The entities' spawning members, carried out here: the scene-reference entity of the file is
// made, placed and filled below the parent. A proxy placed by a definition hands that
// definition on: the new entity is filled as if the definition had placed it (its properties
// over the scene's own), hangs below an attachment point of its own when the definition names
// a bone, and answers the same spawn data, so that it can stand proxy in turn.
tEntity* fSpawnSceneChildFromProxy(tEntity& parent, const tFilePathPtr& path, tEntity* proxy,
                                   bool bindToSkeleton)
{
    const tRefCounterPtr<tSceneRefEntity> entity =
        tSceneRefEntity::fCreateForPath(path, &parent, &parent, false);
    // Returning before the proxy is touched means a failed spawn leaves it standing.
    if (!entity)
    {
        return nullptr;
    }
    tEntity* newParent = &parent;
    tProxySpawnData spawnData;
    if (proxy != nullptr)
    {
        // Holds the proxy through its own deletion below.
        const tRefCounterPtr<tEntity> keepProxy(proxy);
        entity->fTakeIdentificationFrom(*proxy);
        // The name is taken over before the contents are spawned: properties name only unnamed
        // entities, so the proxy's name wins over the scene's.
        entity->fSetName(proxy->fGetNameStr());
        // Copied: the proxy goes, its definition stays with the image the copy holds.
        if (const tProxySpawnData* proxyData = proxy->fProxySpawnData())
        {
            spawnData = *proxyData;
        }
        // Without a definition from the proxy the spawn data is empty and the other branch is
        // taken; the definition is read only in this one.
        if (tAttachmentEntity::fIsAskedFor(spawnData))
        {
            newParent =
                tAttachmentEntity::fSpawnPlacement(spawnData, parent, spawnData.mDefinition->mObjectToLocal);
        }
        else
        {
            // The proxy's present transform is used, not the definition's, so a proxy that was
            // moved hands on the place it had reached.
            entity->fMoveToXForm(proxy->fParentRelativeXForm());
        }
        // Only after everything needed from the proxy has been read.
        proxy->fDelete();
    }
    entity->fReparentDeferred(newParent);
    const tSpawnContext noFlags;
    if (spawnData.mDefinition != nullptr)
    {
        entity->fSetSpawnData(spawnData);
        // The definition's properties act as the override, just as when the definition places the
        // scene itself.
        entity->fSpawnContents(noFlags, &spawnData.mDefinition->mProperties);
    }
    else
    {
        entity->fSpawnContents(noFlags, nullptr);
    }
    // Asked for, the new subtree hangs on the skeleton the spawning entity's animation is bound
    // to.
    tAnimatable* animatable =
        bindToSkeleton && parent.fLogic() != nullptr ? parent.fLogic()->fAnimatable() : nullptr;
    if (animatable != nullptr && animatable->fSkeleton() != nullptr)
    {
        // Calls the scene reference's own binding, so a bone named by the new scene is honoured on
        // the parent's skeleton.
        entity->fBindToSkeleton(animatable->fSkeleton());
    }
    return entity.fGetRawPtr();
}

// The variant without a proxy or skeleton binding. The contents are spawned first and the full
// subtree is then attached and spawned, so the entity has its objects by the time its fOnSpawn can
// run.
tEntity* fSpawnSceneChildImmediate(tEntity& parent, const tFilePathPtr& path)
{
    const tRefCounterPtr<tSceneRefEntity> entity =
        tSceneRefEntity::fCreateForPath(path, &parent, &parent, true);
    if (!entity)
    {
        return nullptr;
    }
    const tSpawnContext noFlags;
    entity->fSpawnContents(noFlags, nullptr);
    entity->fAttachAndSpawn(&parent);
    return entity.fGetRawPtr();
}
} // namespace

// Hands tEntity the two functions above as pointers, so its spawning members can make scene
// references without knowing this class. It has to run before those members are used.
void tSceneRefEntity::fInstallSceneFileSpawning() noexcept
{
    tEntity::tSceneFileSpawning spawning;
    spawning.mSpawnChildFromProxy = &fSpawnSceneChildFromProxy;
    spawning.mSpawnChildImmediate = &fSpawnSceneChildImmediate;
    tEntity::fSetSceneFileSpawning(spawning);
}

// Scripts cannot construct this class; they obtain one by passing an entity to Convert.
// ResourcePath then gives the path of the scene the entity was made from.
void tSceneRefEntity::fExportScriptInterface(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "SceneRefEntity",
        tScriptDerivedClass<tSceneRefEntity, tEntity, tScriptNoConstructor<tSceneRefEntity>>(vm.fVm())
            .fStaticFunc("Convert", &fSceneRefConvert)
            .fFunc("ResourcePath", &tSceneRefEntity::fResourcePath));
}
} // namespace Ekr
