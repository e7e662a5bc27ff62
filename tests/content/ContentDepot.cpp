/*
 * Backs content tests with a depot whose one provider is rooted at the "data" folder. A test
 * compiles a table into that folder with fWriteTable, then asks fQuery for the resource by its
 * path below "data". fLoad takes that resource and pumps the depot until loading stops.
 */
#include "ContentDepot.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "tablec/TableCompiler.hpp"

namespace Ekr::Testing
{
tContentDepot::tContentDepot()
{
    fSetFileReaderLevelCount(5);
    mProvider = new tFolderResourceProvider([this](std::function<void()> job) { mJobs.push_back(job); });
    mProvider->fSetRoot(tFilePathPtr("data"));
    mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
}

tContentDepot::~tContentDepot() = default;

tResourcePtr tContentDepot::fQuery(const char* path)
{
    return mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path)));
}

bool tContentDepot::fLoad(const tResourcePtr& resource)
{
    // A load already under way, such as one begun by a reload, is waited for and not started
    // twice.
    if (!resource->fIsLoading())
    {
        resource->fLoadDefault(this);
    }
    EXPECT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return !resource->fIsLoading();
        }));
    return resource->fIsLoaded();
}

void tContentDepot::fWriteTable(const std::string& path, std::string_view source)
{
    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(Tools::fCompileTableSource(source, image, error)) << error;
    fWriteRaw("data/" + path, std::string(image.begin(), image.end()));
}
} // namespace Ekr::Testing
