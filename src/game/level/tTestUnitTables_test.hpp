#pragma once

// Unit tables for tests: compiled from table source text into a temporary folder, loaded
// through a depot and handed to the waves as the session's tables.

#include "game/level/data/tUnitTables.hpp"
#include "game/level/tFakeWaveListServices_test.hpp"
#include "game/level/tWaveDesc.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
class tTestUnitTables : public Ekr::tTempFolder
{
public:
    // Compiles the source into the file (a ".tab" path below the data folder) and loads it;
    // null (with a test failure) when it does not compile.
    Ekr::tResourcePtr fLoadTableFile(const std::string& file, const char* source)
    {
        if (!mProvider)
        {
            Ekr::fSetFileReaderLevelCount(5);
            mProvider = new Ekr::tFolderResourceProvider([](std::function<void()>) {});
            mProvider->fSetRoot(Ekr::tFilePathPtr("data"));
            mDepot.fAddProvider(Ekr::tResourceProviderPtr(mProvider.fGetRawPtr()));
        }
        std::vector<Ekr::u8> image;
        std::string error;
        if (!Ekr::Tools::fCompileTableSource(source, image, error))
        {
            ADD_FAILURE() << error;
            return Ekr::tResourcePtr();
        }
        fWriteRaw("data/" + file + "b", std::string(image.begin(), image.end()));
        return mDepot.fQueryLoadBlock(Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(file.c_str())), this);
    }
    // Loads the source's tables; false (with a test failure) when they do not compile.
    bool fLoad(const char* source)
    {
        const Ekr::tResourcePtr file = fLoadTableFile("units.tab", source);
        if (!file)
        {
            return false;
        }
        mTables.fSetFile(file);
        mWaveTables.mUnitTables = [this] { return &mTables; };
        return mTables.fFile() != nullptr;
    }
    void fUnload()
    {
        mWaveTables.mUnitTables.fReset();
        mTables.fSetFile(Ekr::tResourcePtr());
    }

    Ekr::tRefCounterPtr<Ekr::tFolderResourceProvider> mProvider;
    Ekr::tResourceDepot mDepot;
    tUnitTables mTables;
    // The waves read the tables loaded (made over what answered before them).
    tFakeWaveListServices mWaveTables{tFakeWaveListServices::cOverInstalled};
};
} // namespace Gav
