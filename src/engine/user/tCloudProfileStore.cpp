#include "engine/user/tCloudProfileStore.hpp"

#include "engine/base/files/ProfileSeal.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "platform/steam/SteamUser.hpp"

namespace Ekr
{
bool tCloudProfileStore::fRead(std::vector<u8>& buffer)
{
    tScopedLock lock(mLock);
    if (!Platform::Steam::fFileExists(cFileName))
    {
        return false;
    }
    const s32 size = Platform::Steam::fGetFileSize(cFileName);
    if (size <= 0)
    {
        return false;
    }
    buffer.resize(static_cast<u32>(size));
    if (Platform::Steam::fFileRead(cFileName, buffer.data(), size) != size)
    {
        return false;
    }
    const u8 check = buffer.back();
    buffer.pop_back();
    return fXorFold(buffer.data(), static_cast<u32>(buffer.size()), check) == 0;
}

bool tCloudProfileStore::fWrite(const u8* bytes, u32 length)
{
    tScopedLock lock(mLock);
    std::vector<u8> file(bytes, bytes + length);
    file.push_back(fXorFold(bytes, length, 0));
    return Platform::Steam::fFileWrite(cFileName, file.data(), static_cast<s32>(file.size()));
}
} // namespace Ekr
