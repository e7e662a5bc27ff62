#pragma once

// A memory dump: the regions of the two memory providers and every live allocation in them,
// as the development command that writes dump files gathers them.

#include "engine/base/core/Types.hpp"

#include <string>
#include <vector>

namespace Ekr
{
class tBinaryStream;

// One region of a provider.
struct tDumpPage
{
    std::string mHeap;
    u64 mAddress = 0;
    u32 mSize = 0;
    u32 mFreeBytes = 0;
};

// One live allocation; the texts come from its allocation stamp, empty where it has none.
struct tDumpAllocation
{
    std::string mFile;
    u32 mLine = 0;
    std::string mType;
    std::string mContext;
    u32 mSize = 0;
    std::string mUserString;
    u64 mAddress = 0;
};

class tBaseDump
{
public:
    static constexpr u8 cVersion = 1;

    tBaseDump() = default;
    virtual ~tBaseDump() = default;
    tBaseDump(const tBaseDump&) = delete;
    tBaseDump& operator=(const tBaseDump&) = delete;

    virtual const char* fName() const { return "tBaseDump"; }
    virtual const char* fDescription() const { return "No Data"; }

    // The stream's header (platform, version), then the allocations, then the pages; writing
    // stops at the first failure of the stream.
    void fWrite(tBinaryStream& stream) const;

    std::vector<tDumpPage> mPages;
    std::vector<tDumpAllocation> mAllocations;
};
} // namespace Ekr
