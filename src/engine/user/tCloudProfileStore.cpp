#include "engine/user/tCloudProfileStore.hpp"

#include "engine/base/files/ProfileSeal.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "platform/steam/SteamUser.hpp"

namespace Ekr
{
tCloudProfileStore::eRead tCloudProfileStore::fReadFile(std::vector<u8>& buffer)
{
    tScopedLock lock(mLock);
    if (!Platform::Steam::fFileExists(cFileName))
    {
        return eRead::cNone;
    }
    const s32 size = Platform::Steam::fGetFileSize(cFileName);
    if (size <= 0)
    {
        return eRead::cNone;
    }
    if (static_cast<u32>(size) > cMaxFileBytes)
    {
        buffer.clear();
        return eRead::cDamaged;
    }
    buffer.resize(static_cast<u32>(size));
    if (Platform::Steam::fFileRead(cFileName, buffer.data(), size) != size)
    {
        return eRead::cDamaged;
    }
    const u8 check = buffer.back();
    buffer.pop_back();
    return fXorFold(buffer.data(), static_cast<u32>(buffer.size()), check) == 0 ? eRead::cValid
                                                                                : eRead::cDamaged;
}

bool tCloudProfileStore::fWrite(const u8* bytes, u32 length)
{
    tScopedLock lock(mLock);
    std::vector<u8> file(bytes, bytes + length);
    file.push_back(fXorFold(bytes, length, 0));
    return Platform::Steam::fFileWrite(cFileName, file.data(), static_cast<s32>(file.size()));
}

bool tCloudProfileStore::fKeepAside(std::string& asideName)
{
    tScopedLock lock(mLock);
    const s32 size = Platform::Steam::fGetFileSize(cFileName);
    if (size <= 0 || static_cast<u32>(size) > cMaxFileBytes)
    {
        return false;
    }
    std::vector<u8> file(static_cast<u32>(size));
    const s32 read = Platform::Steam::fFileRead(cFileName, file.data(), size);
    if (read <= 0)
    {
        return false;
    }
    for (u32 number = 1; number <= cAsideNames; ++number)
    {
        std::string name = std::string(cFileName) + ".damaged";
        if (number > 1)
        {
            name += "." + std::to_string(number);
        }
        if (Platform::Steam::fFileExists(name.c_str()))
        {
            continue;
        }
        if (!Platform::Steam::fFileWrite(name.c_str(), file.data(), read))
        {
            return false;
        }
        asideName = std::move(name);
        return true;
    }
    return false;
}
} // namespace Ekr
