#pragma once

// Test support for code over the sound engine: files held in memory behind the low-level I/O,
// and the engine started as the audio system starts it.

#include "platform/sound/SoundEngine.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace Platform::Sound::Testing
{
// Files held in memory, opened by name.
class tMemoryIo : public tLowLevelIo
{
public:
    std::map<std::u16string, std::vector<std::uint8_t>> mFiles;

    tResult fOpen(const std::u16string& fileName, eOpenMode, const tFileSystemFlags*, bool& synchronous,
                  tFileDescriptor& file) override
    {
        synchronous = true;
        const auto found = mFiles.find(fileName);
        if (found == mFiles.end())
        {
            return cFileNotFound;
        }
        file.mFileSize = std::int64_t(found->second.size());
        file.mHandle = std::intptr_t(&found->second);
        return cSuccess;
    }
    tResult fOpen(std::uint32_t, eOpenMode, const tFileSystemFlags*, bool&, tFileDescriptor&) override
    {
        return cFileNotFound;
    }
    tResult fRead(tFileDescriptor& file, void* buffer, std::uint32_t bytes, std::uint64_t offset,
                  std::uint32_t& read) override
    {
        const auto& data = *reinterpret_cast<const std::vector<std::uint8_t>*>(file.mHandle);
        read = offset < data.size() ? std::uint32_t(std::min<std::uint64_t>(bytes, data.size() - offset)) : 0;
        std::memcpy(buffer, data.data() + offset, read);
        return cSuccess;
    }
    tResult fWrite(tFileDescriptor&, const void*, std::uint32_t, std::uint64_t, std::uint32_t&) override
    {
        return cFail;
    }
    std::uint32_t fBlockSize(tFileDescriptor&) override { return 1; }
    tResult fClose(tFileDescriptor&) override { return cSuccess; }
};

// The start-up calls in the audio system's order; false at the first that fails.
inline bool fStartForTests(tLowLevelIo* io)
{
    fSetLocalOutput(3, nullptr);
    if (fMemoryInit(30, {}) != cSuccess)
    {
        return false;
    }
    tStreamSettings stream;
    fStreamGetDefaultSettings(stream);
    if (!fStreamCreate(stream))
    {
        return false;
    }
    tDeviceSettings device;
    fStreamGetDefaultDeviceSettings(device);
    fGetFileLocationResolver();
    fSetFileLocationResolver(io);
    if (fCreateDevice(device) == cInvalidDevice)
    {
        return false;
    }
    tInitSettings init;
    tPlatformInitSettings platform;
    fGetDefaultInitSettings(init);
    fGetDefaultPlatformInitSettings(platform);
    if (fInit(init, platform) != cSuccess || fRegisterCodec(0, 4) != cSuccess)
    {
        return false;
    }
    tMusicSettings music;
    fMusicGetDefaultInitSettings(music);
    return fMusicInit(music) == cSuccess;
}
} // namespace Platform::Sound::Testing
