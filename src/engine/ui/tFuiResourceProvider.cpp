/*
 * Finds textures for the Flash UI by name and lets movies load them ahead through numbered load
 * lists. A lookup asks the application hook first, then the gamer picture table for names of that
 * form, then a cache in front of the resource depot; a name that yields nothing gets an error
 * texture instead. Each cache entry carries one use word, with bit 0 as a pin and the uses counted
 * above it in steps of two, which fAcquireTexture raises and fReleaseTexture lowers. Movies reach
 * the load lists through functions registered with the global data store, which pass on to the one
 * registered instance.
 */
#include "engine/ui/tFuiResourceProvider.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/textures/TextureFileRecords.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/package/FilePackageEntries.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tGamerPicture.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
// Chooses between a 32 x 32 magenta and a 1 x 1 black error texture. It is read at each failed
// lookup, so a change shows from the next one on.
tDevVarBool gUseObviousErrorTexture("Fui_UseObviousErrorTexture", true);

// The class is registered with the global data store, which outlasts a provider. The flag stays
// set when a provider goes, so a later one adds only its instance.
bool gClassRegistered = false;

tFuiResourceProvider::tApplicationHook& fApplicationHook()
{
    static tNeverDestroyed<tFuiResourceProvider::tApplicationHook> hook;
    return hook.fGet();
}

// The cast from void* is unchecked: the pointer must be the very one the constructor gave to
// fAddInstance.
tFuiResourceProvider& fProvider(void* instance)
{
    return *static_cast<tFuiResourceProvider*>(instance);
}

// The loaded texture of a texture resource, with its size; null when it has none.
Gfx::tTexturePlatformHandle* fLoadedTexture(const tResource* resource, s32& width, s32& height)
{
    // Width and height are written only on success. A resource counts as a texture only when it is
    // loaded, has a platform handle and carries a texture file record to read the size from.
    if (resource == nullptr || !resource->fIsLoaded())
    {
        return nullptr;
    }
    Gfx::tTextureReference reference;
    reference.fSetResource(const_cast<tResource*>(resource));
    Gfx::tTexturePlatformHandle* const handle = reference.fPlatformHandle();
    const auto* const file = resource->fFileAs<lip::tTextureFile>(Rtti::FixedId::tTextureFile);
    if (handle == nullptr || file == nullptr)
    {
        return nullptr;
    }
    width = file->mWidth;
    height = file->mHeight;
    return handle;
}
} // namespace

tFuiResourceProvider::tFuiResourceProvider(tFuiSystem& system) : mSystem(system)
{
    if (!gClassRegistered)
    {
        fRegisterDataStoreClass();
        gClassRegistered = true;
    }
    // The class has to be known before an instance of it is added. The result is kept because
    // removal goes by name: a provider whose registration failed must not take out the instance
    // that holds the name.
    mRegistered = tFuiDataStore::fGlobalInstance().fAddInstance(cInstanceName, cTypeName, this);
}

tFuiResourceProvider::~tFuiResourceProvider()
{
    if (mRegistered)
    {
        tFuiDataStore::fGlobalInstance().fRemoveInstance(cInstanceName);
    }
    // Runs after the instance has left the data store, so no movie call can arrive while the lists
    // are being torn down.
    fReleaseAll();
}

// Drops cache entries whatever their use word says, pinned ones included.
void tFuiResourceProvider::fReleaseAll() noexcept
{
    mLists.fDeleteArray();
    mCache.fDeleteArray();
}

void tFuiResourceProvider::fRegisterDataStoreClass()
{
    using tIntFunction = tDataStoreFunction::tIntFunction;
    tFuiDataStore::fGlobalInstance()
        .fRegisterClass(cTypeName)
        .fAddFunction({"fCreateResourceLoadList", tIntFunction(
                                                      [](void* instance, tFuiFunctionArgs& args)
                                                      {
                                                          tStringPtr name;
                                                          args.fNextStringPtr(name);
                                                          return fProvider(instance).fCreateResourceLoadList(
                                                              name);
                                                      })})
        .fAddFunction({"fAddTextureFileToResourceLoadList",
                       tIntFunction(
                           [](void* instance, tFuiFunctionArgs& args)
                           {
                               // Arguments are drawn one after the other, so the order of the
                               // reads must match the order in which the movie passes them: id,
                               // then path.
                               u32 id = 0;
                               std::string path;
                               args.fNextInt(id);
                               args.fNextStdString(path);
                               return fProvider(instance).fAddTextureFileToResourceLoadList(
                                   static_cast<s32>(id), path);
                           })})
        .fAddFunction(
            {"fDestroyResourceLoadList",
             tIntFunction([](void* instance, tFuiFunctionArgs& args)
                          { return fProvider(instance).fDestroyResourceLoadList(args.fNextInt()); })})
        .fAddFunction({"fResourceLoadListDone",
                       tIntFunction([](void* instance, tFuiFunctionArgs& args)
                                    { return fProvider(instance).fResourceLoadListDone(args.fNextInt()); })});
}

void tFuiResourceProvider::fSetApplicationHook(tApplicationHook hook)
{
    // Replaces the previous hook for all providers, as there is one per process. An empty hook
    // turns that step of fFindTexture off.
    fApplicationHook() = std::move(hook);
}

// Load lists ---------------------------------------------------------------------------------------
s32 tFuiResourceProvider::fCreateResourceLoadList(const tStringPtr& name)
{
    // Ids only count up and are not handed out again after a list is destroyed, so an old id held
    // by a movie cannot reach a newer list.
    const s32 id = mNextId++;
    tLoadListEntry entry;
    entry.mId = id;
    // Without a depot the entry still gets an id but no list; fResourceLoadListDone then reports
    // it as done.
    if (tResourceDepot* const depot = mSystem.fResourceDepot())
    {
        entry.mList = std::make_unique<tResourceLoadList>(*depot);
    }
    entry.mName = name;
    mLists.fEmplaceBack(std::move(entry));
    return id;
}

s32 tFuiResourceProvider::fAddTextureFileToResourceLoadList(s32 id, std::string_view path)
{
    const tResourceId resource = fTextureId(path);
    // Gamer pictures come from their own table and not from files, so there is nothing to load
    // ahead for them. The result is 0 whether the texture was added, refused or meant for an
    // unknown list.
    if (resource.fIsNull() || !fIsSafePath(path) || resource.mPath.fView().starts_with("gamerpic_"))
    {
        return 0;
    }
    tLoadListEntry* const entry = fFindList(id);
    if (entry != nullptr && entry->mList)
    {
        entry->mList->fAddAtPriority(resource, cLoadListPriority);
    }
    return 0;
}

s32 tFuiResourceProvider::fDestroyResourceLoadList(s32 id)
{
    for (u32 i = 0; i < mLists.fCount(); ++i)
    {
        if (mLists[i].mId == id)
        {
            // Erasing shifts the later entries, so the loop must stop here; ids are unique, and no
            // second match can follow.
            mLists.fErase(i);
            break;
        }
    }
    return 0;
}

s32 tFuiResourceProvider::fResourceLoadListDone(s32 id) const
{
    const tLoadListEntry* const entry = fFindList(id);
    if (entry == nullptr)
    {
        return 0;
    }
    // The condition covers both tests before the choice of 1 or 0. An entry without a list answers
    // 1, so a movie polling it does not wait for ever, while an unknown or destroyed id answers 0.
    return !entry->mList || entry->mList->fIsDone() ? 1 : 0;
}

// The pointer leads into mLists and holds only until an entry is added or erased.
tFuiResourceProvider::tLoadListEntry* tFuiResourceProvider::fFindList(s32 id) noexcept
{
    for (tLoadListEntry& entry : mLists)
    {
        if (entry.mId == id)
        {
            return &entry;
        }
    }
    return nullptr;
}

const tFuiResourceProvider::tLoadListEntry* tFuiResourceProvider::fFindList(s32 id) const noexcept
{
    return const_cast<tFuiResourceProvider*>(this)->fFindList(id);
}

// Textures -----------------------------------------------------------------------------------------
tResourceId tFuiResourceProvider::fTextureId(std::string_view name)
{
    // Cache entries are compared by this id, so a texture must be named through here each time, or
    // the same file could be looked for under two paths.
    tResourceId id;
    id.mClassId = Rtti::FixedId::tTextureFile;
    id.mPath = fAddBinarySuffix(tFilePathPtr(name));
    return id;
}

bool tFuiResourceProvider::fIsSafePath(std::string_view path) noexcept
{
    return fIsContainedPath(path);
}

Gfx::tTexturePlatformHandle* tFuiResourceProvider::fErrorTexture(s32& width, s32& height) const
{
    const bool obvious = gUseObviousErrorTexture;
    // The size is set even when there is no screen and the result is null.
    width = height = obvious ? 32 : 1;
    Gfx::tAppScreen* const screen = mSystem.fScreen();
    if (screen == nullptr)
    {
        return nullptr;
    }
    return screen->fRenderer()
        .fDrawing()
        .fDefaultTexture(obvious ? Gfx::tScreenDrawing::cMagentaTexture : Gfx::tScreenDrawing::cBlackTexture)
        .fPlatformHandle();
}

Gfx::tTexturePlatformHandle* tFuiResourceProvider::fFindTexture(std::string_view name, s32& width,
                                                                s32& height)
{
    // A null from the hook means "not mine" and the search goes on; whatever it wrote into the
    // size is overwritten on each path below.
    if (const tApplicationHook& hook = fApplicationHook())
    {
        if (Gfx::tTexturePlatformHandle* const handle = hook(name, width, height))
        {
            return handle;
        }
    }
    if (name.empty())
    {
        return fErrorTexture(width, height);
    }
    // A string_view need not end in a zero, which c_str() guarantees for the split.
    const std::string text(name);
    tStringArray pieces;
    StringUtil::fSplit(pieces, text.c_str(), "_", true, false);
    // Exactly two pieces are needed: "gamerpic_12" is looked up in the table, while "gamerpic_1_2"
    // has three and goes on as a file name.
    if (pieces.fCount() == 2 && pieces[0] == "gamerpic")
    {
        const tGamerPictureEntry* const entry = tGamerPictureTable::fInstance().fFind(tStringPtr(name));
        Gfx::tTextureReference texture;
        f32 size = 0.0f;
        Gfx::tTexturePlatformHandle* const handle =
            entry != nullptr && entry->fGetTexture(texture, size) ? texture.fPlatformHandle() : nullptr;
        if (handle == nullptr)
        {
            return fErrorTexture(width, height);
        }
        width = height = fTruncateSaturated<s32>(size);
        return handle;
    }
    // A path that leaves the data tree never reaches the depot.
    if (!fIsSafePath(name))
    {
        return fErrorTexture(width, height);
    }
    // Takes one use of the cached texture, which the caller gives back with fReleaseTexture. The
    // local pointer may go at the end because the cache entry holds the resource.
    const tResourcePtr resource = fAcquireTexture(fTextureId(name), false);
    s32 w = 0;
    s32 h = 0;
    Gfx::tTexturePlatformHandle* const handle = fLoadedTexture(resource.fGetRawPtr(), w, h);
    if (handle == nullptr)
    {
        return fErrorTexture(width, height);
    }
    width = w;
    height = h;
    return handle;
}

tResourcePtr tFuiResourceProvider::fAcquireTexture(const tResourceId& id, bool pin)
{
    tCacheEntry* entry = nullptr;
    for (tCacheEntry& cached : mCache)
    {
        if (cached.mResource->fId() == id)
        {
            entry = &cached;
            break;
        }
    }
    if (entry == nullptr)
    {
        tResourceDepot* const depot = mSystem.fResourceDepot();
        // Blocks until the load has ended, so the first lookup of a texture can stall the frame.
        tResourcePtr resource = depot != nullptr ? depot->fQueryLoadBlock(id, this) : tResourcePtr();
        s32 width = 0;
        s32 height = 0;
        if (fLoadedTexture(resource.fGetRawPtr(), width, height) == nullptr)
        {
            // A resource that gave no texture is handed back uncached, so the next lookup asks the
            // depot again.
            return resource;
        }
        // Starts at 0 because the code below adds the first use or the pin, for new and found
        // entries alike.
        entry = mCache.fEmplaceBack(tCacheEntry{std::move(resource), 0});
        if (entry == nullptr)
        {
            return {};
        }
    }
    if (pin)
    {
        entry->mUse |= 1u;
    }
    // Uses are counted only while there is no pin: two lookups make 2, then 4; a pin makes 5, and
    // it stays 5 from then on.
    if ((entry->mUse & 1u) == 0)
    {
        entry->mUse += 2;
    }
    return entry->mResource;
}

void tFuiResourceProvider::fReleaseTexture(Gfx::tTexturePlatformHandle* handle)
{
    if (handle == nullptr)
    {
        return;
    }
    for (u32 i = 0; i < mCache.fCount(); ++i)
    {
        s32 width = 0;
        s32 height = 0;
        // The handle is the only key here. One that is in no entry, such as an error texture's,
        // runs through the loop without effect.
        if (fLoadedTexture(mCache[i].mResource.fGetRawPtr(), width, height) != handle)
        {
            continue;
        }
        tCacheEntry& entry = mCache[i];
        if ((entry.mUse & 1u) != 0)
        {
            return;
        }
        // Takes off one use: 4 becomes 2 and the entry stays, 2 becomes 0 and it is erased,
        // letting go of the resource. A pinned entry has returned before this.
        entry.mUse -= 2;
        if (entry.mUse / 2 >= 1)
        {
            return;
        }
        mCache.fErase(i);
        return;
    }
}

// Gives the raw word, not a count: 4 is two uses, 1 a pin alone. 0 means not cached, since an
// entry in the cache has at least a use or a pin.
u32 tFuiResourceProvider::fUseWord(const tResourceId& id) const noexcept
{
    for (const tCacheEntry& entry : mCache)
    {
        if (entry.mResource->fId() == id)
        {
            return entry.mUse;
        }
    }
    return 0;
}

void* tFuiResourceProvider::fFindTexture(std::string_view name, s32& width, s32& height, void*& view)
{
    Gfx::tTexturePlatformHandle* const handle = fFindTexture(name, width, height);
    view = handle != nullptr ? static_cast<void*>(handle->fView()) : nullptr;
    return handle;
}

void tFuiResourceProvider::fReleaseTexture(void* texture)
{
    // The pointer must be one that the untyped fFindTexture returned, as the cast back is
    // unchecked.
    fReleaseTexture(static_cast<Gfx::tTexturePlatformHandle*>(texture));
}
} // namespace Ekr
