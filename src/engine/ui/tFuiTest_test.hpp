#pragma once

// A fixture with the Flash-UI system started on the engine's recording device, a depot over a
// fresh folder that movies are written into from their text form, and the Flash player's clock
// in the test's hands.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "platform/flash/FlashPlayer.hpp"
#include "swfc/MovieCompiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
// The movie's side of the data store: with Tools::cDataStoreMovieSource (`dataStorePtr` with its
// answer fields and sixteen pins, the pin function), request functions that hand every argument
// on to the store's native functions (one of them asks for an Int of the object the last
// Instance answer named).
inline constexpr const char* cDataStoreMovieRequests = R"(
movie tTestRoot
rate 30
frames 2
function tTest.fGlobal
  call tFuiDataStore.fGlobalInstance $*
end
function tTest.fRequestString
  call tFuiDataStore.fInstRequestString $*
end
function tTest.fRequestInt
  call tFuiDataStore.fInstRequestInt $*
end
function tTest.fRequestFloat
  call tFuiDataStore.fInstRequestFloat $*
end
function tTest.fRequestPtr
  call tFuiDataStore.fInstRequestPtr $*
end
function tTest.fRequestInstance
  call tFuiDataStore.fInstRequestInstance $*
end
function tTest.fRequestVoid
  call tFuiDataStore.fInstRequestVoid $*
end
function tTest.fRequestIntOfAnswer
  call tFuiDataStore.fInstRequestInt @dataStorePtr.instanceResultPtrHi @dataStorePtr.instanceResultPtrLo @dataStorePtr.instanceResultProviderHi @dataStorePtr.instanceResultProviderLo $*
end
)";

class tFuiTest : public Gfx::tRecordingDeviceTest, public tTempFolder
{
protected:
    void SetUp() override
    {
        Gfx::tRecordingDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        fSetFileReaderLevelCount(5);
        fRegisterByteFileClasses();
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        sNow = 1000.0;
        Platform::Flash::fSetClock([](void*) { return sNow; }, nullptr);
        tFuiSystem& ui = tFuiSystem::fInstance();
        ui.fSetResourceDepot(&mDepot);
        ui.fStartup(mDevice.fGetRawPtr(), tFuiLimits());
        ASSERT_TRUE(ui.fStarted());
        Platform::Flash::Test::fClearCalls();
    }
    void TearDown() override
    {
        tFuiSystem& ui = tFuiSystem::fInstance();
        ui.fShutdown();
        ui.fSetResourceDepot(nullptr);
        ui.fSetScreen(nullptr);
        ui.fSetHudRoot(nullptr);
        Platform::Flash::fSetClock(nullptr, nullptr);
        Gfx::tRecordingDeviceTest::TearDown();
    }

    // Compiles the movie source into "data/<path>b" (the path ends in ".swf").
    void fWriteMovie(const std::string& path, const std::string& source)
    {
        std::vector<u8> image;
        std::string error;
        ASSERT_TRUE(Tools::fCompileMovieSource(source, image, error)) << error;
        fWriteRaw("data/" + path + "b", std::string(image.begin(), image.end()));
    }
    // A movie of the data store's side, played in the active list.
    tFuiPlayerPtr fPlayDataStoreMovie(const char* path = "gui/flash/datastore.swf")
    {
        fWriteMovie(path, std::string(cDataStoreMovieRequests) + Tools::cDataStoreMovieSource);
        return tFuiSystem::fInstance().fLoadAndPlayMovie(tFilePathPtr(path), 1);
    }
    // The texts the player recorded for the player, without its creation's.
    static std::vector<std::string> fCallsOf(const tFuiPlayerPtr& player)
    {
        return Platform::Flash::Test::fCallsOf(player ? player->fHandle() : Platform::Flash::tPlayer::cNone);
    }

    static inline double sNow = 0.0;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};
} // namespace Ekr
