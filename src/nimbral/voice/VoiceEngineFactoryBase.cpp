#include "nimbral/voice/VoiceEngineFactoryBase.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
VoiceEngineFactoryBase::~VoiceEngineFactoryBase()
{
    for (U32 index = 0; index < DEVICE_COUNT; ++index)
        ReleaseLocalAudioDevice(index);
}

AudioCapture* VoiceEngineFactoryBase::AcquireLocalAudioDevice(U32 index, const char* name) noexcept
{
    if (index >= DEVICE_COUNT || mDevices[index])
        return nullptr;
    AudioCapture* device = nullptr;
    if (name && std::strcmp(name, "Test") == 0)
    {
        WriteLogLine(mLog, LogChannel(LOG_VOICE), LOG_INFO,
                     [](Vorn::String& line)
                     { line << "VoiceEngineFactoryBase::AcquireLocalAudioDevice() ***TEST***."; });
        device = NewObject<TestAudioCapture>(mClock);
    }
    else
        device = CreateCaptureDevice(name);
    mDevices[index] = device;
    return device;
}

EResult VoiceEngineFactoryBase::ReleaseLocalAudioDevice(U32 index) noexcept
{
    if (index >= DEVICE_COUNT || !mDevices[index])
        return EResult(EResult::Failed);
    mDevices[index]->Shutdown();
    mDevices[index]->Free();
    DeleteThroughBase(mDevices[index]);
    mDevices[index] = nullptr;
    return EResult(EResult::Ok);
}
} // namespace nimbral::sonvel::voice
