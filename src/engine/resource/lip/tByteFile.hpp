#pragma once

// Files whose whole content is one byte buffer: XML documents, Flash movies and TrueType
// fonts. `tByteFile` itself has a run-time id and is never the class of a stored file; the
// three kinds differ only by their class ids.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

namespace Ekr::lip
{
struct tByteFile
{
    tLoadInPlaceFileBase base;
    Array<u8> mData;
};

struct tXmlFile
{
    tByteFile base;
};

struct tSwfFile
{
    tByteFile base;
};

struct tTtfFile
{
    tByteFile base;
};

static_assert(sizeof(tByteFile) == 104 && alignof(tByteFile) == 4 && offsetof(tByteFile, mData) == 96);
static_assert(sizeof(tXmlFile) == Rtti::FixedSize::tXmlFile && alignof(tXmlFile) == 4);
static_assert(sizeof(tSwfFile) == Rtti::FixedSize::tSwfFile && alignof(tSwfFile) == 4);
static_assert(sizeof(tTtfFile) == Rtti::FixedSize::tTtfFile && alignof(tTtfFile) == 4);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tByteFile)
EKR_RTTI_DECLARE(Ekr::lip::tXmlFile)
EKR_RTTI_DECLARE(Ekr::lip::tSwfFile)
EKR_RTTI_DECLARE(Ekr::lip::tTtfFile)

namespace Ekr
{
// Enters the byte-file classes in the class table, and the font files and Flash movies among the
// depot's resource types; again does nothing. The program's start-up calls it, so that the
// classes reach the program even where nothing else names this file.
void fRegisterByteFileClasses() noexcept;
} // namespace Ekr
