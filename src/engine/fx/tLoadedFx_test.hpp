#pragma once

// An effect image loaded for a test: relocated and its load hook run; unloaded at the end.

#include "engine/fx/tFxFile.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "animc/AnimCompiler.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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

// The source lines of a flat baked graph of a definition's list: the value at both ends, held.
inline std::string fFlatGraph(const std::string& list, const std::string& type, const std::string& value)
{
    return "graph " + list + " " + type + " baked hold\nkey 0 " + value + "\nkey 1 " + value + "\n";
}

// Each channel within 1e-5.
inline void fExpectNear(const Math::tVec3f& a, const Math::tVec3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// An effect source compiled by the animation compiler and loaded.
inline std::unique_ptr<tLoadedFx> fCompileFx(const std::string& source)
{
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(Tools::fCompileAnimSource(source, bytes, error)) << error;
    auto fx = std::make_unique<tLoadedFx>(bytes);
    EXPECT_EQ(fx->fResult(), tLoadResult::cOk);
    return fx;
}
} // namespace Ekr::lip
