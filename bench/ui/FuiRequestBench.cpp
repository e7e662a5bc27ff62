// What a movie's member request costs on its way through the Flash player: 10,000 requests of
// an Int member, each a call by path into the movie, whose script hands the object's pair (read
// from its own answer fields) and the member's name to the data store's native function, which
// finds the object by its handle, calls the member and writes the answer back into the movie.
// Against it, the same 10,000 requests made directly on the data store with a native argument
// list.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiSystem.hpp"
#include "platform/flash/FlashPlayer.hpp"
#include "support/BenchSupport.hpp"
#include "support/RatioMain.hpp"
#include "swfc/MovieCompiler.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{
using namespace Ekr;

constexpr u32 cRequests = 10000;

// With the data store's side (Tools::cDataStoreMovieSource).
constexpr const char* cMovie = R"(
movie tBenchRoot
function tBench.fGlobal
  call tFuiDataStore.fGlobalInstance $0
end
function tBench.fRequest
  call tFuiDataStore.fInstRequestInt @dataStorePtr.instanceResultPtrHi @dataStorePtr.instanceResultPtrLo @dataStorePtr.instanceResultProviderHi @dataStorePtr.instanceResultProviderLo "Value" $0
end
)";

struct tBenchThing
{
    s32 mValue = 7;
};

// The system started without a device, a movie of the data store's side playing, and the
// object named to it once.
struct tBenchUi
{
    tBenchUi()
    {
        fSetFileReaderLevelCount(5);
        fRegisterByteFileClasses();
        std::vector<u8> image;
        std::string error;
        if (!Tools::fCompileMovieSource(std::string(cMovie) + Tools::cDataStoreMovieSource, image, error))
        {
            std::abort();
        }
        std::filesystem::create_directories(mRoot.mFolder + "/data/gui/flash");
        std::ofstream(mRoot.mFolder + "/data/gui/flash/bench.swfb", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));

        tFuiSystem& ui = tFuiSystem::fInstance();
        ui.fSetResourceDepot(&mDepot);
        ui.fStartup(nullptr, tFuiLimits());
        Platform::Flash::Test::fSetRecording(false);
        tFuiDataStore::fRegisterNativeFunctions();
        tFuiDataStore& store = tFuiDataStore::fInstance();
        store.fRegisterClass("struct tBenchThing")
            .fAddFunction({"Value", tDataStoreFunction::tIntFunction(
                                        [](void* thing, tFuiFunctionArgs& args) {
                                            return static_cast<tBenchThing*>(thing)->mValue + args.fNextInt();
                                        })});
        store.fAddInstance("benchThing", "struct tBenchThing", &mThing);
        mObject = store.fFindInstance("benchThing");
        mPlayer = ui.fLoadAndPlayMovie(tFilePathPtr("gui/flash/bench.swf"), 1);
        if (!mPlayer)
        {
            std::abort();
        }
        tFuiFunctionWith<1> global;
        global.fCreate("tBench.fGlobal", mPlayer.fGetRawPtr());
        global.mArguments[0] = tFuiFunction::fString("benchThing");
        global.fCall();
        mRequest.fCreate("tBench.fRequest", mPlayer.fGetRawPtr());
    }

    Bench::tTempRoot mRoot;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
    tBenchThing mThing;
    tDataStoreObject mObject;
    tFuiPlayerPtr mPlayer;
    tFuiFunctionWith<1> mRequest;
};

tBenchUi& fUi()
{
    static auto* ui = new tBenchUi;
    return *ui;
}

void fRequests_ThroughThePlayer(benchmark::State& state)
{
    tBenchUi& ui = fUi();
    for (auto _ : state)
    {
        for (u32 i = 0; i < cRequests; ++i)
        {
            ui.mRequest.mArguments[0] = tFuiFunction::fNumber(i & 7);
            ui.mRequest.fCall();
        }
        benchmark::DoNotOptimize(tFuiDataStore::fInstance().fIntResult());
    }
    if (tFuiDataStore::fInstance().fIntResult() != 7 + static_cast<s32>((cRequests - 1) & 7))
    {
        state.SkipWithError("the movie's requests did not reach the member");
    }
}

void fRequests_Direct(benchmark::State& state)
{
    tBenchUi& ui = fUi();
    tDataStoreResult result;
    for (auto _ : state)
    {
        for (u32 i = 0; i < cRequests; ++i)
        {
            tFuiDataStore::fRequest(ui.mObject, "Value", tDataStoreResult::cInt, {static_cast<s32>(i & 7)},
                                    result);
        }
        benchmark::DoNotOptimize(result.mInt);
    }
}

BENCHMARK(fRequests_ThroughThePlayer)->Unit(benchmark::kMillisecond);
BENCHMARK(fRequests_Direct)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(argc, argv, "10,000 member requests through the Flash player / direct",
                                    {{"member requests", "fRequests_ThroughThePlayer", "fRequests_Direct"}});
}
