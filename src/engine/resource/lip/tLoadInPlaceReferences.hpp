#pragma once

// The stored references of a load-in-place file: strings, paths and resource ids kept as raw
// text, with a word beside each for the run-time handle the loader makes from it. The file
// base lists every one of them in its tables.

#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/tClassId.hpp"

namespace Ekr::lip
{
// Names of the run-time objects whose room the records reserve.
namespace Runtime
{
struct tStringPtr;
struct tFilePathPtr;
struct tResourcePtr;
} // namespace Runtime

// The raw text of a reference: the characters, ending with a zero byte.
using tLoadInPlaceString = Array<char>;

struct tLoadInPlaceStringPtr
{
    RuntimeObject<Runtime::tStringPtr, 4> mStringPtr;
    tLoadInPlaceString mRawString;

    // The interned string's id after load.
    u32 fStringId() const noexcept { return mStringPtr.fWord(); }
};

struct tLoadInPlaceFilePathPtr
{
    RuntimeObject<Runtime::tFilePathPtr, 4> mFilePathPtr;
    tLoadInPlaceString mRawString;

    u32 fPathId() const noexcept { return mFilePathPtr.fWord(); }
};

struct tLoadInPlaceResourceId
{
    Rtti::tClassId mClassId;
    RuntimeObject<Runtime::tFilePathPtr, 4> mFilePathPtr;
    tLoadInPlaceString mRawPath;

    u32 fPathId() const noexcept { return mFilePathPtr.fWord(); }
};

struct tLoadInPlaceResourcePtr
{
    tLoadInPlaceResourceId base;
    RuntimeObject<Runtime::tResourcePtr, 4> mResourcePtr;
};

// A resource id stored by value: the resource class's id and its path.
struct tResourceId
{
    Rtti::tClassId mCid;
    Path mPath;
};

static_assert(sizeof(tLoadInPlaceStringPtr) == 12 && alignof(tLoadInPlaceStringPtr) == 4);
static_assert(offsetof(tLoadInPlaceStringPtr, mStringPtr) == 0 &&
              offsetof(tLoadInPlaceStringPtr, mRawString) == 4);
static_assert(sizeof(tLoadInPlaceFilePathPtr) == 12 && alignof(tLoadInPlaceFilePathPtr) == 4);
static_assert(offsetof(tLoadInPlaceFilePathPtr, mFilePathPtr) == 0 &&
              offsetof(tLoadInPlaceFilePathPtr, mRawString) == 4);
static_assert(sizeof(tLoadInPlaceResourceId) == 16 && alignof(tLoadInPlaceResourceId) == 4);
static_assert(offsetof(tLoadInPlaceResourceId, mClassId) == 0 &&
              offsetof(tLoadInPlaceResourceId, mFilePathPtr) == 4 &&
              offsetof(tLoadInPlaceResourceId, mRawPath) == 8);
static_assert(sizeof(tLoadInPlaceResourcePtr) == 20 && alignof(tLoadInPlaceResourcePtr) == 4);
static_assert(offsetof(tLoadInPlaceResourcePtr, base) == 0 &&
              offsetof(tLoadInPlaceResourcePtr, mResourcePtr) == 16);
static_assert(sizeof(tResourceId) == 8 && alignof(tResourceId) == 4);
static_assert(offsetof(tResourceId, mCid) == 0 && offsetof(tResourceId, mPath) == 4);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tLoadInPlaceStringPtr)
EKR_RTTI_DECLARE(Ekr::lip::tLoadInPlaceFilePathPtr)
EKR_RTTI_DECLARE(Ekr::lip::tLoadInPlaceResourceId)
EKR_RTTI_DECLARE(Ekr::lip::tLoadInPlaceResourcePtr)
EKR_RTTI_DECLARE(Ekr::lip::tResourceId)
