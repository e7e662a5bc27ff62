#include "ContentDepot.hpp"

#include "engine/base/files/tAsyncFileReaderQueue.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/resource/tDataTableFile.hpp"
#include "engine/resource/tPinList.hpp"
#include "tablec/TableCompiler.hpp"

#include <map>
#include <memory>

namespace Ekr::Testing
{
namespace
{
std::map<const tResource*, std::unique_ptr<tPinList>>& fPinsOf()
{
    static std::map<const tResource*, std::unique_ptr<tPinList>> pins;
    return pins;
}

bool fLoadTable(tResource& resource, tLoadInPlaceResourceBuffer& buffer)
{
    auto pins = std::make_unique<tPinList>();
    if (fLoadInPlaceFile(buffer.fData(), buffer.fSize(), lip::cDataTableFileType, *pins, &resource) !=
        lip::tLoadResult::cOk)
    {
        buffer.fFree();
        return false;
    }
    auto& file = *reinterpret_cast<lip::tLoadInPlaceFileBase*>(buffer.fData());
    if (const tLoadInPlaceFileOps* ops = fFileOps(file); ops != nullptr && ops->mOnLoadAccepted != nullptr)
    {
        ops->mOnLoadAccepted(file, &resource);
    }
    fPinsOf()[&resource] = std::move(pins);
    return true;
}

void fUnloadTable(tResource& resource, tLoadInPlaceResourceBuffer& buffer)
{
    const auto found = fPinsOf().find(&resource);
    if (found != fPinsOf().end())
    {
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(buffer.fData()), *found->second,
                           &resource);
        fPinsOf().erase(found);
    }
}
} // namespace

tContentDepot::tContentDepot()
{
    fSetFileReaderLevelCount(5);
    mProvider = new tFolderResourceProvider([this](std::function<void()> job) { mJobs.push_back(job); });
    mProvider->fSetRoot(tFilePathPtr("data"));
    mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    if (const tResourceTypeRecord* saved = fFindResourceType(Rtti::FixedId::tDataTableFile))
    {
        mSavedTableType = *saved;
    }
    tResourceTypeRecord tables = mSavedTableType;
    tables.mFlags |= tResourceTypeRecord::cRegistered;
    tables.fOnLoaded = &fLoadTable;
    tables.fOnUnload = &fUnloadTable;
    fRegisterResourceType(Rtti::FixedId::tDataTableFile, tables);
}

tContentDepot::~tContentDepot()
{
    fRegisterResourceType(Rtti::FixedId::tDataTableFile, mSavedTableType);
}

tResourcePtr tContentDepot::fQuery(const char* path)
{
    return mDepot.fQuery(fResourceIdFromPath(tFilePathPtr(path)));
}

bool tContentDepot::fLoad(const tResourcePtr& resource)
{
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
