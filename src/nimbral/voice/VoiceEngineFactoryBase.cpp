/*
 * Builds each voice device from its parts, keeps device and parts together in one record, and
 * takes them apart again on release. An acquire first refuses a bad or occupied slot or a chatter
 * that already has a device, then makes the parts and stores the record only once the device
 * exists, so a failure leaves nothing registered. The device text chooses between test parts and
 * those from the virtual creation methods. A release shuts the device down and frees it before
 * deleting it ahead of the parts it points to.
 */
#include "nimbral/voice/VoiceEngineFactoryBase.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/voice/NullAudioCodec.hpp"
#include "nimbral/voice/SpeexAudioCodec.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
// The length check must come first: it keeps the start of the comparison inside the text. For
// "MicTest" and "Test" the lengths are 7 and 4, so the comparison starts at offset 3 and matches;
// "est" is too short and gives false.
bool EndsWith(const char* text, const char* suffix) noexcept
{
    if (!text)
        return false;
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// Matches anywhere, unlike EndsWith, so "X.LoopbackRawTest" selects both the raw loopback and the
// test devices.
bool Contains(const char* text, const char* part) noexcept
{
    return text && std::strstr(text, part) != nullptr;
}

void LogFactory(LogContext* log, const char* text) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), LOG_INFO, [text](Vorn::String& line) { line << text; });
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
template <class T>
void DeleteOwned(T*& object) noexcept
{
    if (object)
        DeleteThroughBase(object);
    object = nullptr;
}
} // namespace

VoiceEngineFactoryBase::~VoiceEngineFactoryBase()
{
    for (U32 index = 0; index < DEVICE_COUNT; ++index)
        ReleaseLocalAudioDevice(index);
    // Each release erases its entry, so the loop keeps taking index 0 until the list is empty.
    // This relies on chatter ids being unique across the devices.
    while (mRemote.Count() != 0)
        ReleaseRemoteAudioDevice(mRemote[0].device->GetChatterRefId());
}

AudioEncode* VoiceEngineFactoryBase::CreateEncoder() noexcept
{
    return NewObject<SpeexAudioEncode>();
}

AudioDecode* VoiceEngineFactoryBase::CreateDecoder() noexcept
{
    return NewObject<SpeexAudioDecode>();
}

// Searches local slots and remote devices alike, so one id can't have a device of both sorts.
bool VoiceEngineFactoryBase::HasChatter(U32 chatterRefId) const noexcept
{
    for (const Local& local : mLocal)
        if (local.device && local.device->GetChatterRefId() == chatterRefId)
            return true;
    return GetRemoteAudioDevice(chatterRefId) != nullptr;
}

// The device goes first because it was constructed with pointers to the parts. Null members are
// skipped, which lets this clean up a half-built record too.
void VoiceEngineFactoryBase::DeleteParts(Local& local) noexcept
{
    DeleteOwned(local.device);
    DeleteOwned(local.encoder);
    DeleteOwned(local.loopbackDecoder);
    DeleteOwned(local.capture);
    DeleteOwned(local.playback);
}

LocalAudioDevice* VoiceEngineFactoryBase::AcquireLocalAudioDevice(U32 index, U32 chatterRefId,
                                                                  const VoiceDeviceTexts& texts) noexcept
{
    if (index >= DEVICE_COUNT || mLocal[index].device || HasChatter(chatterRefId))
        return nullptr;
    // Assembled on the stack; the slot stays empty until everything has succeeded.
    Local local;
    const bool test = EndsWith(texts.device, "Test");
    if (test)
    {
        LogFactory(mLog, "VoiceEngineFactoryBase::AcquireLocalAudioDevice() ***TEST***.");
        local.capture = NewObject<AudioCaptureTest>(mClock);
        local.playback = NewObject<AudioPlaybackTest>();
        local.encoder = NewObject<NullAudioEncode>(2u);
    }
    else
    {
        // The base class returns null for both of these, so without a platform override only the
        // test branch can yield a local device.
        local.capture = CreateCaptureDevice(index, texts.capture);
        local.playback = CreatePlaybackDevice(index, texts.playback);
        local.encoder = CreateEncoder();
    }
    // If one part is missing the device stays null, and the branch below deletes whichever parts
    // were made.
    if (local.capture && local.playback && local.encoder)
        local.device = NewObject<LocalAudioDevice>(mCommon, chatterRefId, U8(index), local.capture, local.playback,
                                                   local.encoder);
    if (!local.device)
    {
        DeleteParts(local);
        return nullptr;
    }
    if (Contains(texts.device, ".LoopbackRaw"))
    {
        local.device->SetLoopbackType(LoopbackType::Raw);
        LogFactory(mLog, "VoiceEngineFactoryBase::AcquireLocalAudioDevice() LoopbackRaw.");
    }
    if (Contains(texts.device, ".LoopbackCodec"))
    {
        local.device->SetLoopbackType(LoopbackType::Codec);
        LogFactory(mLog, "VoiceEngineFactoryBase::AcquireLocalAudioDevice() LoopbackCodec.");
        // The loopback decodes what the device's own encoder makes: the test devices' null frames
        // would be noise through a Speex decoder.
        local.loopbackDecoder = test ? NewObject<NullAudioDecode>(2u) : CreateDecoder();
        local.device->SetLoopbackDecoder(local.loopbackDecoder);
    }
    mLocal[index] = local;
    return local.device;
}

RemoteAudioDevice* VoiceEngineFactoryBase::AcquireRemoteAudioDevice(U32 chatterRefId, const char* deviceText) noexcept
{
    if (HasChatter(chatterRefId))
        return nullptr;
    AudioDecode* decoder = EndsWith(deviceText, "Test") ? NewObject<NullAudioDecode>(2u) : CreateDecoder();
    if (!decoder)
        return nullptr;
    RemoteAudioDevice* device = NewObject<RemoteAudioDevice>(mCommon, chatterRefId, decoder);
    // The list is touched only when the device exists. If either step fails, nothing else holds
    // the two objects, so they are deleted here.
    if (!device || !mRemote.PushBack(Remote{device, decoder}))
    {
        DeleteOwned(device);
        DeleteOwned(decoder);
        return nullptr;
    }
    return device;
}

RemoteAudioDevice* VoiceEngineFactoryBase::GetRemoteAudioDevice(U32 chatterRefId) const noexcept
{
    for (const Remote& remote : mRemote)
        if (remote.device->GetChatterRefId() == chatterRefId)
            return remote.device;
    return nullptr;
}

EResult VoiceEngineFactoryBase::ReleaseLocalAudioDevice(U32 index) noexcept
{
    if (index >= DEVICE_COUNT || !mLocal[index].device)
        return EResult(EResult::Failed);
    mLocal[index].device->Shutdown();
    mLocal[index].device->Free();
    DeleteParts(mLocal[index]);
    return EResult(EResult::Ok);
}

EResult VoiceEngineFactoryBase::ReleaseRemoteAudioDevice(U32 chatterRefId) noexcept
{
    for (U32 i = 0; i < mRemote.Count(); ++i)
    {
        // A copy, because EraseAt removes the entry while its pointers are still needed for the
        // shutdown and deletion below.
        Remote remote = mRemote[i];
        if (remote.device->GetChatterRefId() != chatterRefId)
            continue;
        mRemote.EraseAt(i);
        remote.device->Shutdown();
        remote.device->Free();
        DeleteOwned(remote.device);
        DeleteOwned(remote.decoder);
        return EResult(EResult::Ok);
    }
    return EResult(EResult::Failed);
}
} // namespace nimbral::sonvel::voice
