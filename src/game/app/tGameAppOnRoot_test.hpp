#pragma once

// A game application whose depot reads a test folder's "data" folder, for tests of what the
// application loads; tables are compiled with the table compiler.

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
class tGameAppOnRoot : public ::testing::Test, public Ekr::tTempFolder
{
protected:
    tGameAppOnRoot()
    {
        Ekr::fSetFileReaderLevelCount(5);
        mProvider = new Ekr::tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(Ekr::tFilePathPtr("data"));
        mApp.fResourceDepot().fAddProvider(Ekr::tResourceProviderPtr(mProvider.fGetRawPtr()));
    }

    static std::string fCompiledTable(const std::string& source)
    {
        std::vector<Ekr::u8> image;
        std::string error;
        EXPECT_TRUE(Ekr::Tools::fCompileTableSource(source, image, error)) << error;
        return std::string(image.begin(), image.end());
    }
    // Writes the table's compiled form below "data" and loads it.
    Ekr::tResourcePtr fTable(const std::string& path, const std::string& source)
    {
        fWriteRaw("data/" + path + "b", fCompiledTable(source));
        return mApp.fResourceDepot().fQueryLoadBlock(
            Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(path.c_str())), &mApp);
    }

    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> mProvider;
    tGameApp mApp;
};
} // namespace Gav
