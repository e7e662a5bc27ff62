#pragma once

// A fixture for files that make device objects when they load: the engine's device (on the back
// end of the fixture it builds on) as the instance the load hooks use, a temporary folder whose
// "data" folder a depot reads through a folder provider, five file-reader levels, and the count
// of live handles at the start. It loads images in place as the standard loader hands them over,
// or writes them below "data" and pumps the depot until their load ended.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/resource/depot/tExplicitResourceLoader.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tHandleTable.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/rtti/tDescribe.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ekr::Gfx
{
template <typename tDeviceTest>
class tDeviceFileTest : public tDeviceTest, public tTempFolder
{
protected:
    void SetUp() override
    {
        tDeviceTest::SetUp();
        if (this->HasFatalFailure())
        {
            return;
        }
        fSetFileReaderLevelCount(5);
        tDevice::fInstance() = this->mDevice;
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot = std::make_unique<tResourceDepot>();
        mDepot->fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        mLiveHandles = tHandleTable::fInstance().fLiveCount();
    }
    void TearDown() override
    {
        mImage = lip::OwnedImage();
        mDepot.reset();
        tDevice::fInstance().fRelease();
        tDeviceTest::TearDown();
    }

    // Places the image in `mImage` as a file of the type and version and runs `loaded` on it
    // (true when the file is usable); null when either refuses it.
    template <typename tRecord, typename tLoaded>
    tRecord* fPlaceFile(const std::vector<u8>& bytes, Rtti::tClassId fileType, u32 version, tLoaded loaded)
    {
        mImage = lip::OwnedImage(bytes);
        tLoadInPlaceFileType type;
        type.mFileType = fileType;
        type.mMinVersion = type.mMaxVersion = version;
        type.mRoot = &Rtti::fDescriptorOf<tRecord>;
        if (fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins) != lip::tLoadResult::cOk)
        {
            return nullptr;
        }
        auto* file = reinterpret_cast<tRecord*>(mImage.fData());
        return loaded(*file, mImage.fSize()) ? file : nullptr;
    }

    // Writes the file below "data", starts its load (with the default loader unless `start` is
    // given) and pumps the depot until the load ended. Once a streaming loader has placed the
    // header and run its hook, `pass` sees the file after every pump.
    template <typename tRecord, typename tPass>
    tResourcePtr fLoadFile(Rtti::tClassId fileType, const std::string& name, const std::vector<u8>& bytes,
                           tPass pass, const std::function<void(tResource&)>& start = {})
    {
        this->fWriteRaw("data/" + name, std::string(bytes.begin(), bytes.end()));
        tResourcePtr resource = mDepot->fQuery({fileType, tFilePathPtr(name.c_str())});
        if (start)
        {
            start(*resource);
        }
        else
        {
            resource->fLoadDefault(nullptr);
        }
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot->fUpdateLoads();
                if (fPlacedByStreaming(*resource))
                {
                    pass(*reinterpret_cast<const tRecord*>(resource->fBuffer()->fData()));
                }
                return !resource->fIsLoading();
            }));
        return resource;
    }
    tResourcePtr fLoadFile(Rtti::tClassId fileType, const std::string& name, const std::vector<u8>& bytes)
    {
        return fLoadFile<u8>(fileType, name, bytes, [](const u8&) {});
    }

    // Whether a streaming loader has placed the resource's header and run its hook, its parts
    // still to come or arriving.
    static bool fPlacedByStreaming(const tResource& resource)
    {
        const tResourceLoader* loader = resource.fLoader();
        const auto* streaming = loader != nullptr ? static_cast<const tExplicitResourceLoader*>(
                                                        loader->fIsA(tExplicitResourceLoader::fClassId()))
                                                  : nullptr;
        return streaming != nullptr && streaming->fState() >= tExplicitResourceLoader::cPartsPending;
    }

    tRefCounterPtr<tFolderResourceProvider> mProvider;
    std::unique_ptr<tResourceDepot> mDepot;
    u32 mLiveHandles = 0;
    lip::OwnedImage mImage;
    tPinList mPins;
};
} // namespace Ekr::Gfx
