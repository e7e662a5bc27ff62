/*
 * Answers the name, byte size and swap width of a value type from its code, with a fallback for
 * codes a damaged file may carry.
 */
#include "engine/sync/tSyncEvent.hpp"

namespace Ekr
{
namespace
{
struct tSyncTypeInfo
{
    const char* mName;
    u32 mSize;
};

// The code is the index, so the order must follow eSyncType. Math::tMat3f takes 48 bytes, twelve
// 4-byte elements rather than nine.
constexpr tSyncTypeInfo cSyncTypes[cSyncTypeCount] = {
    {"s32", 4},           {"u32", 4},           {"s64", 8},           {"u64", 8},
    {"f32", 4},           {"Math::tVec4u", 16}, {"Math::tVec3u", 12}, {"Math::tVec2u", 8},
    {"Math::tVec2f", 8},  {"Math::tVec3f", 12}, {"Math::tVec4f", 16}, {"Math::tMat3f", 48},
    {"Math::tMat4f", 64}, {"Math::tQuatf", 16}, {"Math::tAabbf", 24},
};
} // namespace

const char* fSyncTypeName(u32 type) noexcept
{
    return type < cSyncTypeCount ? cSyncTypes[type].mName : "Unrecognized type";
}

u32 fSyncTypeSize(u32 type) noexcept
{
    return type < cSyncTypeCount ? cSyncTypes[type].mSize : 0;
}

u32 fSyncTypeElementSize(u32 type) noexcept
{
    return type == cSyncS64 || type == cSyncU64 ? 8 : 4;
}
} // namespace Ekr
