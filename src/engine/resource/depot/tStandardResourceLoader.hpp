#pragma once

// Loads a loose file whole: the file reader opens it and reads it into a block of its size in
// one request, which the resource's buffer then takes. The completion steps are virtual so that loaders of
// files inside a package reuse the update and replace the open. Loaders come from a pool.

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"

namespace Ekr
{
class tStandardResourceLoader : public tResourceLoader, public tPooledObject<tStandardResourceLoader, 128, 12>
{
public:
    static constexpr const char* cPoolName = "tStandardResourceLoader";

    explicit tStandardResourceLoader(tResource& resource) noexcept : tResourceLoader(resource) {}
    ~tStandardResourceLoader() override;

    static Rtti::tClassId fClassId() noexcept;
    const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept override;
    void fInitiateLoad() override;
    s32 fUpdate() override;
    void fSetPriority(u32 priority) override;

    const tAsyncFilePtr& fFile() const noexcept { return mFile; }
    // The resource-memory blocks a file reader fills for a loader to adopt into its buffer.
    static tAsyncFile::tWholeFileBlock fFileBlock() noexcept;

protected:
    // Sizes the buffer to the file and queues the read. A file of 4 GiB or more, or a buffer
    // that cannot be had, fails the load: nothing would ever let it go on.
    virtual void fOnFileOpened();
    virtual void fOnOpenFailed() { fOnLoadFailed(); }
    virtual void fOnReadComplete();
    virtual void fOnReadFailed() { fOnLoadFailed(); }
    virtual void fOnLoadSucceeded();
    virtual void fOnLoadFailed();
    // The file reader's step for the resource's type (tResourceTypeInfo::fNewReadStep) on the
    // bytes of the read about to be queued; `fOnReadComplete` hands it to the buffer.
    tAsyncFile::tAfterRead fReadStep() const;

    tAsyncFilePtr mFile;
    bool mFailed = false;
    // The file is opened and read in one request (this class's own open of a loose file).
    bool mWhole = false;
};
} // namespace Ekr
