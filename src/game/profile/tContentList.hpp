#pragma once

// The content packages a user's profile lists: the game-client version the list was made for,
// four content values, and each package's file name with the MD5 digest its file must have.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

#include <string>

namespace Gav
{
struct tContentEntry
{
    // A plain file name in the user-data folder.
    Ekr::tFilePathPtr mName;
    Ekr::u8 mDigest[16] = {};
};

class tContentList : public Ekr::tRefCounter
{
public:
    std::string mClientVersion;
    Ekr::s32 mContentValues[4] = {};
    Ekr::tGrowableArray<tContentEntry> mEntries;
};
using tContentListPtr = Ekr::tRefCounterPtr<tContentList>;
} // namespace Gav
