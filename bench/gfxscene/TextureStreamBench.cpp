// 100 textures of 512 x 512 (a8, ten mips each) loaded through the resource depot with the
// streaming loader, every mip read and uploaded to the recording device, then unloaded.

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "support/BenchSupport.hpp"
#include "texc/TextureWriter.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Writes a set of identical texture files to a temporary folder, then times loading them all
// through a depot and unloading them. The files are made once by a static and survive repeated
// calls of the benchmark, while depot, provider and resources are new in each iteration, so no
// iteration starts with a depot that already knows the textures. The device is shared through a
// global instance set before the loop and released after it.
constexpr u32 cTextureCount = 100;

struct tTextureFiles
{
    tTextureFiles()
    {
        // An ofstream does not create folders, so the directory must exist before the first file
        // is written.
        std::filesystem::create_directories(mRoot.mFolder + "/data/textures");
        fSetFileReaderLevelCount(5);
        fRegisterTextureFileClasses();
        Tools::tTextureSource source;
        source.mFormat = 5;
        source.mWidth = source.mHeight = 512;
        // Ten mips take 512 down to 1: 512, 256, 128 and so on, halved nine times.
        source.mMipCount = 10;
        source.mImages.resize(1);
        for (u32 j = 0; j < source.mMipCount; ++j)
        {
            source.mImages[0].emplace_back(fTextureMipBytes(5, 512, 512, j), static_cast<u8>(j));
        }
        const std::vector<u8> bytes = Tools::fWriteTextureFile(source);
        for (u32 i = 0; i < cTextureCount; ++i)
        {
            const std::string name = "textures/t" + std::to_string(i) + "_d.texb";
            // The temporary stream closes at the end of the statement, so its buffer is written
            // out before a load opens the file.
            std::ofstream(mRoot.mFolder + "/data/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            mNames.push_back(name);
        }
    }

    Bench::tTempRoot mRoot;
    std::vector<std::string> mNames;
};

void fStreamTextures(benchmark::State& state)
{
    static tTextureFiles files;
    tRefCounterPtr<tDevice> device(new tDevice());
    tDevice::fInstance() = device;
    for (auto _ : state)
    {
        tResourceDepot depot;
        // 1.0e9 ms is over eleven days, so the budget does not run out during an iteration.
        depot.fSetBudgetMs(1.0e9f);
        tRefCounterPtr<tFolderResourceProvider> provider(
            new tFolderResourceProvider([](std::function<void()>) {}));
        provider->fSetRoot(tFilePathPtr("data"));
        depot.fAddProvider(tResourceProviderPtr(provider.fGetRawPtr()));
        std::vector<tResourcePtr> textures;
        for (const std::string& name : files.mNames)
        {
            textures.push_back(depot.fQuery({Rtti::FixedId::tTextureFile, tFilePathPtr(name)}));
            // The loads are all requested before the first wait, so they can overlap; waiting here
            // would make them run one at a time.
            textures.back()->fLoadDefault(nullptr);
        }
        for (const tResourcePtr& texture : textures)
        {
            texture->fBlockUntilLoaded();
            if (!texture->fIsLoaded())
            {
                std::abort();
            }
        }
        for (const tResourcePtr& texture : textures)
        {
            texture->fUnload();
        }
    }
    tDevice::fInstance().fRelease();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * cTextureCount));
}
BENCHMARK(fStreamTextures)->Unit(benchmark::kMillisecond);
} // namespace
