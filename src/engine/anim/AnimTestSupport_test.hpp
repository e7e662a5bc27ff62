#pragma once

// What the animation tests share: sources compiled with the animation compiler, images loaded
// in place directly (for the refusal tests) or as resources of a depot over a temporary game
// folder, and tracks that write a fixed transform.

#include "animc/AnimCompiler.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/tracks/tAnimTrack.hpp"
#include "engine/anim/tracks/tPose.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Ekr::AnimTest
{
using Anim::tAnimatedSkeleton;
using Anim::tAnimTrack;
using Anim::tAnimTrackDesc;
using Anim::tPose;

// Three bones in a line up the y axis: "root", "spine" one above it, "head" one above that.
inline constexpr const char* cChainSkeleton = "skeleton\n"
                                              "bone root -\n"
                                              "bone spine root pos 0 1 0\n"
                                              "bone head spine pos 0 1 0\n";

inline std::vector<u8> fCompile(std::string_view source)
{
    std::vector<u8> image;
    std::string error;
    EXPECT_TRUE(Tools::fCompileAnimSource(source, image, error)) << error;
    return image;
}

template <typename T>
void fPoke(std::vector<u8>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// An image loaded in place as the depot would (relocated, checked, its names interned and its
// index built), unloaded again with the object.
template <typename tFile>
class tLoadedImage
{
public:
    tLoadedImage(const std::vector<u8>& bytes, const tLoadInPlaceFileType& type) : mImage(bytes)
    {
        mResult = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins);
        if (mResult == lip::tLoadResult::cOk)
        {
            const tLoadInPlaceFileOps* ops = fFileOps(fBase());
            if (ops != nullptr && ops->mOnLoadAccepted != nullptr)
            {
                ops->mOnLoadAccepted(fBase(), nullptr);
            }
        }
    }
    ~tLoadedImage()
    {
        if (mResult == lip::tLoadResult::cOk)
        {
            fUnloadInPlaceFile(fBase(), mPins);
        }
    }
    tLoadedImage(const tLoadedImage&) = delete;
    tLoadedImage& operator=(const tLoadedImage&) = delete;

    lip::tLoadResult fResult() const noexcept { return mResult; }
    tFile& operator*() const noexcept { return *reinterpret_cast<tFile*>(mImage.fData()); }
    tFile* operator->() const noexcept { return reinterpret_cast<tFile*>(mImage.fData()); }
    // The offset of a field of the loaded image: the same in every copy of the bytes.
    std::size_t fOffsetOf(const void* field) const noexcept
    {
        return static_cast<std::size_t>(static_cast<const u8*>(field) - mImage.fData());
    }

private:
    lip::tLoadInPlaceFileBase& fBase() const noexcept
    {
        return *reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData());
    }

    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tLoadResult mResult = lip::tLoadResult::cOk;
};

// One field of an image overwritten (a u16 or a u32), and the load result it must give.
struct tCorruption
{
    const char* mWhat;
    std::size_t mField;
    u32 mValue;
    u32 mSize;
    lip::tLoadResult mExpected;
};

// Each corruption of the bytes, alone, gives its result; none leaves a side object behind.
template <typename tFile>
void fExpectRefusals(const std::vector<u8>& bytes, const tLoadInPlaceFileType& type,
                     const std::vector<tCorruption>& corruptions)
{
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (const tCorruption& c : corruptions)
    {
        std::vector<u8> corrupt = bytes;
        if (c.mSize == 2)
        {
            fPoke<u16>(corrupt, c.mField, static_cast<u16>(c.mValue));
        }
        else
        {
            fPoke<u32>(corrupt, c.mField, c.mValue);
        }
        const tLoadedImage<tFile> image(corrupt, type);
        EXPECT_EQ(image.fResult(), c.mExpected) << c.mWhat;
    }
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles);
}

// Fixed-seed mutated copies of the bytes load or are refused; each that loads is handed to
// `read` (the sanitizers watch for stray reads). Nothing is left behind.
template <typename tFile, typename tRead>
void fFuzz(const std::vector<u8>& bytes, const tLoadInPlaceFileType& type, tRead&& read)
{
    const u32 liveHandles = tHandleTable::fInstance().fLiveCount();
    for (u32 seed = 1; seed <= 300; ++seed)
    {
        const tLoadedImage<tFile> image(lip::fMutatedCopy(bytes, seed), type);
        if (image.fResult() == lip::tLoadResult::cOk)
        {
            read(*image);
        }
    }
    EXPECT_EQ(tHandleTable::fInstance().fLiveCount(), liveHandles);
}

// A resource depot over a temporary game folder ("data" below it).
class tAnimDepot : public tTempFolder
{
public:
    tAnimDepot()
    {
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }

    // Compiles the source into data/<path>.
    void fWriteSource(const std::string& path, std::string_view source)
    {
        const std::vector<u8> image = fCompile(source);
        fWriteRaw("data/" + path, std::string(image.begin(), image.end()));
    }
    // The resource of the path, loaded (and waited for).
    tResourcePtr fLoad(const char* path)
    {
        return mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr(path)), this);
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};

// Writes one transform into every bone (and the root) with the weight the evaluation grants,
// by the running weighted average every track keeps to.
class tConstantTrack : public tAnimTrack
{
public:
    tConstantTrack(const Math::tPRSXformf& xform, const tAnimTrackDesc& desc)
        : tAnimTrack(desc), mXform(xform)
    {
    }

    void fEvaluate(tPose& pose, tAnimatedSkeleton&, f32 weight, f32& accumulated) override
    {
        const f32 w = fWeight() * weight;
        if (w <= 0.0f)
        {
            return;
        }
        ++mEvaluations;
        accumulated += w;
        const f32 f = w / accumulated;
        pose.mRoot = Math::tPRSXformf::fBlendSlerp(pose.mRoot, mXform, f);
        for (Math::tPRSXformf& bone : pose.mBones)
        {
            bone = f >= 1.0f ? mXform : Math::tPRSXformf::fBlendSlerp(bone, mXform, f);
        }
    }

    Math::tPRSXformf mXform;
    u32 mEvaluations = 0;
};

inline tAnimTrackDesc fInstantDesc(u32 flags = 0, f32 blendScale = 1.0f)
{
    tAnimTrackDesc desc;
    desc.mBlendIn = 0.0f;
    desc.mFlags = flags;
    desc.mBlendScale = blendScale;
    return desc;
}

inline Math::tPRSXformf fMoved(f32 x, f32 y = 0.0f, f32 z = 0.0f)
{
    Math::tPRSXformf xform = Math::tPRSXformf::cIdentity;
    xform.mPosition = Math::tVec3f(x, y, z);
    return xform;
}
} // namespace Ekr::AnimTest
