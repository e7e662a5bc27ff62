#pragma once

// Loads a resource in two stages: first the header, whose byte count is stored as a 32-bit word
// at a fixed position of the file; then further parts that the type's code asks for after its
// load hook has looked at the header (texture levels, geometry buffers). The hook issues each
// part with `fIssueRead`, fills in the read and queues it; the loader ends once every part has
// arrived, and calls the completion callback once. A part that fails fails the load.

#include "engine/base/asyncfiles/tAsyncFile.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/resource/depot/tResourceLoader.hpp"

namespace Ekr
{
class tExplicitResourceLoader : public tResourceLoader
{
public:
    using tCompletion = void (*)(void* user, tResource& resource);

    enum eState : u32
    {
        cCreated = 0,
        cReadingSizeWord = 1,
        cReadingHeader = 2,
        cHeaderLoaded = 3,
        cPartsPending = 4,
        cPartsDone = 5,
    };

    tExplicitResourceLoader(u64 sizeWordOffset, tResource& resource) noexcept
        : tResourceLoader(resource), mSizeWordOffset(sizeWordOffset)
    {
    }
    ~tExplicitResourceLoader() override;

    static Rtti::tClassId fClassId() noexcept;
    const tResourceLoader* fIsA(Rtti::tClassId classId) const noexcept override;
    void fInitiateLoad() override;
    s32 fUpdate() override;
    s32 fLoadState() const noexcept override;
    void fSetPriority(u32 priority) override;

    // Where the resource's data starts in its file, and whether it is stored compressed;
    // loaders of files inside a package say otherwise.
    virtual u64 fFileOffset() const noexcept { return 0; }
    virtual u32 fIsCompressed() const noexcept { return 0; }
    // The bytes of the resource's data in its file, which every part must lie within: the
    // whole file once it is open (0 before), or the package entry's bytes.
    virtual u64 fDataSize() const noexcept;

    // A read request on the file for one more part; the caller fills in and queues the read.
    tAsyncFilePtr fIssueRead();
    void fSetCompletion(void* user, tCompletion callback) noexcept
    {
        mCompletionUser = user;
        mCompletionCallback = callback;
    }

    u32 fState() const noexcept { return mState; }
    u32 fSizeWord() const noexcept { return mSizeWord; }
    u32 fPartCount() const noexcept { return mParts.fCount(); }

protected:
    // The file the header and the parts are read from; loaders of package entries hand in a
    // read request on the package.
    tAsyncFilePtr mFile;

private:
    s32 fUpdateHeader();
    s32 fUpdateParts();
    void fReleaseParts() noexcept;

    u32 mSizeWord = 0;
    u64 mSizeWordOffset;
    u32 mState = cCreated;
    tGrowableArray<tAsyncFilePtr> mParts;
    void* mCompletionUser = nullptr;
    tCompletion mCompletionCallback = nullptr;
};
} // namespace Ekr
