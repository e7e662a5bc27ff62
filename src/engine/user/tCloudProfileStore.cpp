#include "engine/user/tCloudProfileStore.hpp"

#include "engine/base/files/ProfileSeal.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "platform/steam/SteamUser.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// Another game on the same user folder can rename its new profile over the file between the
// size query and the read: one byte more than the size is asked for, so that a read ending
// anywhere but at that size shows a file of another length, and the two are taken again.
constexpr u32 cReadAttempts = 8;

enum class eWhole
{
    // No file, or an empty one.
    cNone,
    cTooLarge,
    // Every byte of one file.
    cWhole,
    // Each try met a file of another size than the one asked before.
    cTorn,
};

// The stored file's bytes into `file`: what was read (at most the size asked), nothing for no
// file or one too large.
eWhole fReadWhole(std::vector<u8>& file)
{
    for (u32 attempt = 0;; ++attempt)
    {
        file.clear();
        const s32 size = Platform::Steam::fGetFileSize(tCloudProfileStore::cFileName);
        if (size <= 0)
        {
            return eWhole::cNone;
        }
        if (static_cast<u32>(size) > tCloudProfileStore::cMaxFileBytes)
        {
            return eWhole::cTooLarge;
        }
        file.resize(static_cast<u32>(size) + 1);
        const s32 read = Platform::Steam::fFileRead(tCloudProfileStore::cFileName, file.data(), size + 1);
        file.resize(static_cast<u32>(std::clamp(read, 0, size)));
        if (read == size)
        {
            return eWhole::cWhole;
        }
        if (attempt + 1 == cReadAttempts)
        {
            return eWhole::cTorn;
        }
    }
}
} // namespace

tCloudProfileStore::eRead tCloudProfileStore::fReadFile(std::vector<u8>& buffer)
{
    tScopedLock lock(mLock);
    if (!Platform::Steam::fFileExists(cFileName))
    {
        return eRead::cNone;
    }
    std::vector<u8> file;
    const eWhole read = fReadWhole(file);
    if (read == eWhole::cNone)
    {
        return eRead::cNone;
    }
    buffer.swap(file);
    if (read != eWhole::cWhole)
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
    std::vector<u8> file;
    const eWhole read = fReadWhole(file);
    if (read == eWhole::cNone || read == eWhole::cTooLarge || file.empty())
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
        if (!Platform::Steam::fFileWrite(name.c_str(), file.data(), static_cast<s32>(file.size())))
        {
            return false;
        }
        asideName = std::move(name);
        return true;
    }
    return false;
}
} // namespace Ekr
