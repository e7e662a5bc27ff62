#pragma once

// The header block of a file package (".sacb"): a load-in-place file whose table of 72-byte
// entries describes the packaged files, sorted by the stable hash of their names.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

namespace Ekr::lip
{
struct tFilePackageFile
{
    struct tFileHeader
    {
        u64 mLastModifiedTimeStamp;
        Array<char> mFileName;
        Rtti::tClassId mClassId;
        u32 mFlags;
        u64 mRawFileOffset;
        u64 mNumRawFileBytes;
        u64 mNumRawFileBytesUncompressed;
        u64 _reserved_u64;
        u32 mFileNameStableHashValue;
        u32 _reserved_u32[3];
    };

    tLoadInPlaceFileBase base;
    u32 mHeaderTableSize;
    u32 _pad0;
    Array<tFileHeader> mFileHeaders;
};

using tFileHeader = tFilePackageFile::tFileHeader;

static_assert(sizeof(tFilePackageFile) == Rtti::FixedSize::tFilePackageFile &&
              alignof(tFilePackageFile) == 4);
static_assert(offsetof(tFilePackageFile, mHeaderTableSize) == 96 &&
              offsetof(tFilePackageFile, _pad0) == 100 && offsetof(tFilePackageFile, mFileHeaders) == 104);
static_assert(sizeof(tFileHeader) == 72 && alignof(tFileHeader) == 8);
static_assert(offsetof(tFileHeader, mLastModifiedTimeStamp) == 0 && offsetof(tFileHeader, mFileName) == 8 &&
              offsetof(tFileHeader, mClassId) == 16 && offsetof(tFileHeader, mFlags) == 20 &&
              offsetof(tFileHeader, mRawFileOffset) == 24 && offsetof(tFileHeader, mNumRawFileBytes) == 32 &&
              offsetof(tFileHeader, mNumRawFileBytesUncompressed) == 40 &&
              offsetof(tFileHeader, _reserved_u64) == 48 &&
              offsetof(tFileHeader, mFileNameStableHashValue) == 56 &&
              offsetof(tFileHeader, _reserved_u32) == 60);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tFilePackageFile)
EKR_RTTI_DECLARE(Ekr::lip::tFilePackageFile::tFileHeader)
