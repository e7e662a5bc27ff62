#pragma once

// The provider of the files a cloud-storage service holds: each is downloaded on demand by a
// cloud-storage loader. The service is pumped once per depot update.

#include "engine/resource/providers/tCloudStorage.hpp"
#include "engine/resource/depot/tResourceProvider.hpp"

namespace Ekr
{
class tCloudStorageResourceProvider : public tResourceProvider
{
public:
    // The storage may be null: the provider then has no files.
    explicit tCloudStorageResourceProvider(const tCloudStoragePtr& storage) noexcept : mStorage(storage) {}

    tResourceLoader* fCreateLoader(tResource& resource) override;
    bool fFileExists(const tFilePathPtr& path) override;
    // Nothing is gathered from the cloud.
    void fGatherResources(bool, const tGatherCallback&, const tPathArray&) override {}
    // The storage's files inside each folder (any folder when it is empty) ending with the
    // extension.
    void fListFiles(tPathArray& out, const char* extension, bool recursive,
                    const tPathArray& folders) override;
    void fUpdate() override;

private:
    tCloudStoragePtr mStorage;
};
} // namespace Ekr
