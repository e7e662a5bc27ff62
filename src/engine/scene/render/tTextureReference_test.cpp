/*
 * Checks texture references through a fake device context that records the last binding, so
 * handle, slot, address modes and sampler value can be read back. The first test covers sources
 * that need no resolver, the second installs one that gives the same file for every resource. The
 * resolver is process-wide, so the second test removes it again at its end.
 */
#include "engine/scene/render/tTextureReference.hpp"

#include "engine/resource/depot/tResourceProvider.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gfx
{
namespace
{
struct tBinding
{
    const tTexturePlatformHandle* mHandle = nullptr;
    // The defaults 99 and -1 differ from the slots and sampler values the tests expect, so a bind
    // that never arrived would show.
    u32 mSlot = 99;
    u8 mFilter = 0, mU = 0, mV = 0, mW = 0;
    f32 mSamplerValue = -1.0f;
};

class tRecordingContext final : public tDeviceContext
{
public:
    void fBindTexture(u32 slot, const tTexturePlatformHandle* handle, u8 filter, u8 u, u8 v, u8 w,
                      f32 samplerValue) override
    {
        mLast = {handle, slot, filter, u, v, w, samplerValue};
    }
    tBinding mLast;
};

// Holds its handle as a raw pointer without a reference, so it is meaningful only while the test's
// own handle lives.
tTextureFile gLoadedFile;
const tTextureFile* fResolveAny(const tResource&)
{
    return &gLoadedFile;
}

tResourceId fTextureId(const char* path)
{
    tResourceId id;
    id.mClassId = 7;
    id.mPath = tFilePathPtr(path);
    return id;
}
} // namespace

TEST(TextureReference, SourcesEqualityAndBinding)
{
    // Two separate records with equal class id and path: comparing them by address would fail the
    // equality below.
    const tTextureFileRecord first{7, tFilePathPtr("art/grass.tga"), nullptr};
    const tTextureFileRecord second{7, tFilePathPtr("art/grass.tga"), nullptr};
    const tTextureFileRecord other{7, tFilePathPtr("art/rock.tga"), nullptr};
    tTextureReference a;
    tTextureReference b;
    EXPECT_TRUE(a == b);
    a.fSetFileTexture(&first);
    b.fSetFileTexture(&second);
    EXPECT_TRUE(a == b);
    // Three different modes show that each axis is passed on separately; 9 lies above the last
    // known mode, 4, and must become wrap.
    a.fSetAddressModes(cAddressModeClamp, 2, 9);
    EXPECT_TRUE(a == a);
    tTextureReference c;
    c.fSetFileTexture(&other);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == tTextureReference());

    // An unresolved record has no handle: the bind reports false and leaves the slot empty,
    // with unknown address modes sampled as wrap.
    tRecordingContext context;
    EXPECT_FALSE(a.fBind(context, 3));
    EXPECT_EQ(context.mLast.mHandle, nullptr);
    EXPECT_EQ(context.mLast.mSlot, 3u);
    EXPECT_EQ(context.mLast.mU, cAddressModeClamp);
    EXPECT_EQ(context.mLast.mV, cAddressModeMirror);
    EXPECT_EQ(context.mLast.mW, cAddressModeWrap);
    EXPECT_EQ(context.mLast.mSamplerValue, 0.0f);

    // A platform handle binds; a setter replaces the other source.
    tRefCounterPtr<tTexturePlatformHandle> handle(new tTexturePlatformHandle());
    a.fSetPlatformHandle(handle.fGetRawPtr());
    // a now holds a handle and b still a record, so a's handle is compared with b's null one.
    EXPECT_FALSE(a == b);
    tTextureReference sameHandle;
    sameHandle.fSetPlatformHandle(handle.fGetRawPtr());
    EXPECT_TRUE(a == sameHandle);
    EXPECT_TRUE(a.fBind(context, 0));
    EXPECT_EQ(context.mLast.mHandle, handle.fGetRawPtr());
}

TEST(TextureReference, ResourcesStayAliveInCopiesAndResolveToTheirFile)
{
    tResourcePtr resource(new tResource(fTextureId("art/sky.tga"), tResourceProviderPtr()));
    tTextureReference* original = new tTextureReference();
    original->fSetResource(resource.fGetRawPtr());
    const tTextureReference copy(*original);
    // Deleting the original must drop only its own hold, leaving two: the local pointer and the
    // copy.
    delete original;
    EXPECT_EQ(resource->fRefCount(), 2u);
    // With no resolver installed, a resource gives no file and so no handle.
    EXPECT_EQ(copy.fPlatformHandle(), nullptr);

    tRefCounterPtr<tTexturePlatformHandle> handle(new tTexturePlatformHandle());
    // The members not listed keep their defaults, so the file has sampler value 0.75 and no atlas.
    gLoadedFile = {handle.fGetRawPtr(), 0.75f};
    tTextureReference::fSetTextureFileResolver(&fResolveAny);
    tRecordingContext context;
    EXPECT_TRUE(copy.fBind(context, 1));
    EXPECT_EQ(context.mLast.mHandle, handle.fGetRawPtr());
    EXPECT_EQ(context.mLast.mSamplerValue, 0.75f);
    tTextureReference::fSetTextureFileResolver(nullptr);
}
} // namespace Ekr::Gfx
