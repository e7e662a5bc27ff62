#pragma once

// One kind of storage that the resource depot asks for files: a folder on disk, the open file
// packages or a cloud-storage service. The depot asks its providers in order whether they have
// a resource's file; the first that does becomes the resource's provider and later makes the
// loader that reads it. Providers also enumerate their files, to preload whole folders and to
// find files of one extension.
//
// Counted across threads: a folder provider's index scan holds one on a worker thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResourceId.hpp"

#include <functional>

namespace Ekr
{
class tResource;
class tResourceLoader;

// Raised with the id of a resource file that a provider learns of (a package added with
// publishing); the depot listens to every provider's.
class tResourceAddedEvent
{
public:
    struct tObserver
    {
        void* mUser = nullptr;
        void (*mCallback)(void* user, const tResourceId& id) = nullptr;
    };

    void fConnect(tObserver& observer);
    void fDisconnect(tObserver& observer) noexcept;
    void fDisconnectAll() noexcept { mObservers.fSetCount(0); }
    void fRaise(const tResourceId& id);

    // When set, raising disconnects every observer first.
    bool mOneShot = false;

private:
    tGrowableArray<tObserver*> mObservers;
};

// Gathering reports textures, then scenes and meshes, then scripts: one group per row.
struct tGatherKind
{
    const char* mExtension;
    Rtti::tClassId mClassId;
};
inline constexpr tGatherKind cGatherKinds[][2] = {
    {{"pngb", 0x84E879BE}, {"tgab", 0x84E879BE}},
    {{"ekrb", 0x54EEDB93}, {"mshb", 0x54EEDB93}},
    {{"nutb", 0x08139E89}, {nullptr, 0}},
};

class tResourceProvider : public tThreadSafeRefCounter
{
public:
    using tGatherCallback = std::function<void(const tResourceId&)>;

    tResourceProvider() noexcept = default;
    ~tResourceProvider() override { mOnResourceAdded.fDisconnectAll(); }

    // A new loader for the resource, or null when this provider cannot read it.
    virtual tResourceLoader* fCreateLoader(tResource& resource) = 0;
    virtual bool fFileExists(const tFilePathPtr& path) = 0;
    // Reports the textures, then the scenes and meshes, then the scripts found under each
    // folder (relative to the root; an empty path is the root).
    virtual void fGatherResources(bool recursive, const tGatherCallback& callback,
                                  const tPathArray& folders) = 0;
    // Appends the files with the extension under each folder, relative to the root.
    virtual void fListFiles(tPathArray& out, const char* extension, bool recursive,
                            const tPathArray& folders) = 0;
    virtual void fUpdate() {}

    void fSetRoot(const tFilePathPtr& root)
    {
        mRoot = root;
        fOnRootChanged();
    }
    const tFilePathPtr& fRoot() const noexcept { return mRoot; }

    tResourceAddedEvent mOnResourceAdded;

protected:
    virtual void fOnRootChanged() {}

    tFilePathPtr mRoot;
};

using tResourceProviderPtr = tRefCounterPtr<tResourceProvider>;
} // namespace Ekr
