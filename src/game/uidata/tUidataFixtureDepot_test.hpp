#pragma once

// The UI data's table fixtures (uidata/fixtures/DataTables), compiled by tablec at build time,
// written into a content depot where the game finds its tables.

#include "ContentDepot.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace Gav::Testing
{
// The compiled image of a fixture ("Store.tabb", "Heroes/usa.tabb"); empty, with a failure, when
// the build made none.
inline std::string fUidataFixtureImage(const std::string& compiled)
{
    const std::string path = std::string(GAV_UIDATA_FIXTURE_DIR) + "/DataTables/" + compiled;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class tUidataFixtureDepot : public Ekr::Testing::tContentDepot
{
protected:
    // The compiled fixture where the depot finds "DataTables/<its name>".
    void fWriteFixture(const std::string& compiled)
    {
        fWriteRaw("data/DataTables/" + compiled, fUidataFixtureImage(compiled));
    }
    Ekr::tResourcePtr fLoaded(const char* path)
    {
        Ekr::tResourcePtr resource = fQuery(path);
        EXPECT_TRUE(resource && fLoad(resource)) << path;
        return resource;
    }
    static const Ekr::lip::tDataTableFile* fTableFile(const Ekr::tResourcePtr& resource)
    {
        return resource->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
    }
};
} // namespace Gav::Testing
