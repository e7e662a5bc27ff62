#pragma once

// Loads a resource from the cloud-storage service through one read request, made when the
// loader is made; a service without the file leaves it without a request, and the load fails
// at its first update. Cloud reads cannot change priority. Loaders come from a pool.

#include "engine/resource/providers/tCloudStorageReadRequest.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"

namespace Ekr
{
class tCloudStorageResourceLoader : public tResourceLoader,
                                    public tPooledObject<tCloudStorageResourceLoader, 128, 1>
{
public:
    static constexpr const char* cPoolName = "tCloudStorageResourceLoader";

    tCloudStorageResourceLoader(tResource& resource, tCloudStorage* storage);
    ~tCloudStorageResourceLoader() override;

    static Rtti::tClassId fClassId() noexcept;
    const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept override;
    void fInitiateLoad() override;
    s32 fUpdate() override;

private:
    tCloudStorageReadRequestPtr mRequest;
};
} // namespace Ekr
