/*
 * Compiles table source into an image it owns, loads that in place and, if asked, runs the file's
 * accept hook to build the look-ups. A failed step stores its error and leaves mLoaded false, so
 * the destructor unloads only what was loaded.
 */
#include "LoadedTable.hpp"

#include "tablec/TableCompiler.hpp"

namespace Ekr::Testing
{
tLoadedTable::tLoadedTable(std::string_view source, bool buildLookups)
{
    std::vector<u8> bytes;
    if (!Tools::fCompileTableSource(source, bytes, mError))
    {
        return;
    }
    mImage = lip::OwnedImage(bytes);
    const lip::tLoadResult result =
        fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cDataTableFileType, mPins);
    if (result != lip::tLoadResult::cOk)
    {
        mError = lip::fLoadResultName(result);
        return;
    }
    mLoaded = true;
    const tLoadInPlaceFileOps* ops = fFileOps(fFile().base);
    if (buildLookups && ops != nullptr && ops->mOnLoadAccepted != nullptr)
    {
        ops->mOnLoadAccepted(fFile().base, nullptr);
    }
}

tLoadedTable::~tLoadedTable()
{
    if (mLoaded)
    {
        fUnloadInPlaceFile(fFile().base, mPins);
    }
}
} // namespace Ekr::Testing
