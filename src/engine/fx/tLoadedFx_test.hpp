#pragma once

// An effect image loaded for a test: relocated and its load hook run; unloaded at the end.

#include "engine/fx/tFxFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <vector>

namespace Ekr::lip
{
class tLoadedFx
{
public:
    explicit tLoadedFx(const std::vector<u8>& bytes) : mImage(bytes)
    {
        mResult = fLoadInPlaceFile(mImage.fData(), mImage.fSize(), cFxFileType, mPins);
        if (mResult == tLoadResult::cOk)
        {
            fFileOps(fBase())->mOnLoadAccepted(fBase(), nullptr);
        }
    }
    ~tLoadedFx()
    {
        if (mResult == tLoadResult::cOk)
        {
            fUnloadInPlaceFile(fBase(), mPins);
        }
    }
    tLoadResult fResult() const noexcept { return mResult; }
    tFxFile& operator*() const noexcept { return *reinterpret_cast<tFxFile*>(mImage.fData()); }
    tFxFile* operator->() const noexcept { return &**this; }
    tLoadInPlaceFileBase& fBase() const noexcept
    {
        return *reinterpret_cast<tLoadInPlaceFileBase*>(mImage.fData());
    }

private:
    OwnedImage mImage;
    tPinList mPins;
    tLoadResult mResult = tLoadResult::cOk;
};

} // namespace Ekr::lip
