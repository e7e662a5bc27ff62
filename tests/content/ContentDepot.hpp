#pragma once

// A resource depot over a temporary game folder ("data" below it), for tests that load content
// as the game does: write a file, query its resource, load it and pump the depot until done.
// Data-table files load in place as in the game (the image is relocated, its strings interned
// and its look-ups built), and unload again.

#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Ekr::Testing
{
class tContentDepot : public ::testing::Test, public tTempFolder
{
protected:
    tContentDepot();
    ~tContentDepot() override;

    tResourcePtr fQuery(const char* path);
    // Loads the resource (or waits for the running load) until it has stopped loading; true
    // when it is loaded.
    bool fLoad(const tResourcePtr& resource);
    // Writes a data table compiled from source text under "data/<path>".
    void fWriteTable(const std::string& path, std::string_view source);

    std::vector<std::function<void()>> mJobs;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};
} // namespace Ekr::Testing
