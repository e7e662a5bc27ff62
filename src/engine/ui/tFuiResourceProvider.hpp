#pragma once

// The Flash UI's source of textures. Movies preload texture files through resource load lists
// they make, fill, poll and destroy by id (the data-store class of the instance
// "tFuiResourceProvider"); and the Flash player's texture substitution asks it for the texture
// of a name: a texture file (".png" names the compiled ".pngb"), or "gamerpic_" and a key for a
// player's picture. Empty names, names that match nothing, pictures not yet loaded and paths
// that are absolute or climb out of the data tree get the screen's error texture: 32 x 32
// magenta with "Fui_UseObviousErrorTexture" (the default), else 1 x 1 black.
//
// File textures found by name are cached with a use count, given back one use at a time; a
// texture preloaded with the pin flag stays until the provider goes. Main thread only; a look-up
// of a file not yet loaded blocks until the depot's load of it has ended.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceId.hpp"
#include "engine/ui/tFuiSystem.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace Ekr
{
class tResourceLoadList;
namespace Gfx
{
class tTexturePlatformHandle;
}

class tFuiResourceProvider final : public tFuiTextureProvider
{
public:
    static constexpr const char* cInstanceName = "tFuiResourceProvider";
    static constexpr const char* cTypeName = "class Ekr::tFuiResourceProvider";
    // The load priority of textures movies preload ("!visiblymissing" in the depot's reports).
    static constexpr u32 cLoadListPriority = 2;

    // The application's texture look-up, asked before anything else; null answers go on.
    using tApplicationHook =
        std::function<Gfx::tTexturePlatformHandle*(std::string_view name, s32& width, s32& height)>;

    // Registers the data-store class (once per program) and the instance under its name, when
    // the name is free. The depot and the screen are the system's, read when used.
    explicit tFuiResourceProvider(tFuiSystem& system);
    ~tFuiResourceProvider() override;
    tFuiResourceProvider(const tFuiResourceProvider&) = delete;
    tFuiResourceProvider& operator=(const tFuiResourceProvider&) = delete;

    static void fRegisterDataStoreClass();
    // Lets go of every load list and cached texture, pinned or not (the ids go on counting).
    void fReleaseAll() noexcept;
    static void fSetApplicationHook(tApplicationHook hook);

    // Load lists -----------------------------------------------------------------------------------
    s32 fCreateResourceLoadList(const tStringPtr& name);
    // The raw text the movie gave: absolute paths and paths with ".." add nothing.
    s32 fAddTextureFileToResourceLoadList(s32 id, std::string_view path);
    s32 fDestroyResourceLoadList(s32 id);
    // 1 when every resource of the list is loaded (an empty list is); 0 for an unknown id.
    s32 fResourceLoadListDone(s32 id) const;
    u32 fLoadListCount() const noexcept { return mLists.fCount(); }

    // Textures -------------------------------------------------------------------------------------
    // The platform handle of the named texture with its size, or the error texture's. A handle
    // of a file texture holds one use of its cache entry.
    Gfx::tTexturePlatformHandle* fFindTexture(std::string_view name, s32& width, s32& height);
    // The loaded texture resource of the id (null when it did not load); cached with one use,
    // or pinned for good.
    tResourcePtr fAcquireTexture(const tResourceId& id, bool pin);
    void fReleaseTexture(Gfx::tTexturePlatformHandle* handle);
    u32 fCachedCount() const noexcept { return mCache.fCount(); }
    // The use word of the resource's cache entry (count x 2, plus 1 when pinned); 0 when none.
    u32 fUseWord(const tResourceId& id) const noexcept;

    // The texture substitution's side.
    void* fFindTexture(std::string_view name, s32& width, s32& height, void*& view) override;
    void fReleaseTexture(void* texture) override;

    // The compiled texture resource id of a name.
    static tResourceId fTextureId(std::string_view name);
    // Whether a path from a movie stays inside the data tree.
    static bool fIsSafePath(std::string_view path) noexcept;

private:
    struct tCacheEntry
    {
        tResourcePtr mResource;
        u32 mUse = 0;
    };
    struct tLoadListEntry
    {
        s32 mId = 0;
        std::unique_ptr<tResourceLoadList> mList;
        tStringPtr mName;
    };

    Gfx::tTexturePlatformHandle* fErrorTexture(s32& width, s32& height) const;
    tLoadListEntry* fFindList(s32 id) noexcept;
    const tLoadListEntry* fFindList(s32 id) const noexcept;

    tFuiSystem& mSystem;
    tGrowableArray<tCacheEntry> mCache;
    tGrowableArray<tLoadListEntry> mLists;
    s32 mNextId = 0;
    bool mRegistered = false;
};
} // namespace Ekr
