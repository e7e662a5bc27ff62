/*
 * Moves voice between packets and 16-bit samples in both directions. Incoming packets pass through
 * ReceivePacket to the decoder, UpdateDecode fills a sample buffer from it, and GetSamples copies
 * that buffer out until the next decode replaces it. Going out, UpdateCapture reads and encodes
 * samples, and GetPackets drains the encoder into numbered packets. A codec loopback joins the two
 * paths: the local device owns a remote one, feeds it the packets of GetPackets and decodes them
 * in a later UpdateCapture. Each step works on buffers and counts left by the one before, and
 * nothing here locks them.
 */
#include "nimbral/voice/VoiceDevices.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
namespace
{
template <class Build>
void LogDevice(LogContext* log, S32 level, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_VOICE), level, build);
}

constexpr U32 kFrameBytes = kCodecConfig.frameBytes;
} // namespace

void VoiceDeviceCounters::Enable(bool enable) noexcept
{
    // Totals are cleared only when the counters were off, so a repeated Enable(true) keeps what
    // has been gathered since the last flush.
    if (!mEnabled)
        mValues[0] = mValues[1] = 0;
    mEnabled = enable;
}

void VoiceDeviceCounters::Flush(LogContext* log, bool started, U32 id, VoiceCounterSink& sink) noexcept
{
    for (U32 i = 0; i < 2; ++i)
    {
        if (started)
            LogDevice(log, LOG_INFO, [&](Vorn::String& line)
                      { line << "*** " << mNames[i] << "." << id << " = " << mValues[i]; });
        sink.Add("VoiceEngine", mNames[i], id, mValues[i]);
        // Zeroing after the hand-over means the sink receives the amount since the previous flush,
        // not a running total: 120 bytes and then 20 arrive as 120 and 20, not 140.
        mValues[i] = 0;
    }
}

RemoteAudioDevice::RemoteAudioDevice(AudioCommon* common, U32 chatterRefId, AudioDecode* decoder) noexcept
    : AudioDevice(common, chatterRefId, false), mDecoder(decoder)
{
}

U32 RemoteAudioDevice::Now() const noexcept
{
    // The log context doubles as the clock; without one, time reads 0.
    return GetLog() ? GetLog()->GetClockMilliseconds() : 0;
}

U32 RemoteAudioDevice::BytesPerSample() const noexcept
{
    // The buffers hold 16-bit samples whatever the audio system reports.
    return sizeof(S16);
}

EResult RemoteAudioDevice::OnInit(const AudioParams&) noexcept
{
    if (!mDecoder)
        return EResult(EResult::Failed);
    return mDecoder->Init(GetLog(), AudioCodecInitParam(GetChatterRefId(), 255));
}

EResult RemoteAudioDevice::OnFree() noexcept
{
    return mDecoder ? mDecoder->Free() : EResult(EResult::Ok);
}

bool RemoteAudioDevice::ReceivePacket(const U8* buffer, U32 size) noexcept
{
    const U32 packet = GetAudioCommon() ? GetAudioCommon()->GetVoicePacketSize() : kVoicePacketBytes;
    // A packet size of 0 would divide by zero in the remainder below, and a size of 1 would leave
    // nothing after the skipped first byte.
    if (packet < 2)
        return false;
    if (size % packet != 0)
    {
        LogDevice(GetLog(), LOG_WARNING, [size](Vorn::String& line)
                  { line << "RemoteAudioDevice::ReceivePacket packetSize(" << size << ") is wrong"; });
        // Only the whole packets at the front are kept. With 22-byte packets, 45 bytes become 44,
        // which is two packets, while 21 bytes become 0 and are dropped by the next test.
        size -= size % packet;
    }
    // A dropped buffer returns before the arrival bookkeeping, so it neither extends nor resets
    // the run that IsTalking reads.
    if (!buffer || size < packet)
    {
        LogDevice(GetLog(), LOG_TRACE, [size](Vorn::String& line)
                  { line << "RemoteAudioDevice::ReceivePacket packet dropped packetSize(" << size << ")"; });
        return false;
    }
    LogDevice(GetLog(), LOG_TRACE, [size](Vorn::String& line)
              { line << "RemoteAudioDevice::ReceivePacket packetSize(" << size << ")"; });
    for (U32 offset = 0; offset < size; offset += packet)
    {
        // Skips the controller index; the decoder gets the sequence id followed by the frame, and
        // needs the id to restore the order.
        if (mDecoder)
            mDecoder->ReceiveFrame(buffer + offset + 1, packet - 1);
        mCounters.Add(1, kFrameBytes);
    }
    // The whole call counts as one arrival, however many packets it carried. Unsigned subtraction
    // keeps the gap right when the millisecond clock wraps.
    const U32 now = Now();
    const U32 gap = now - mLastArrival;
    // A gap of up to 50 ms extends the run. A gap of 51 to 500 ms resets a run still below five
    // but leaves a longer one as it is, so a short pause does not end talking. Packets 20 ms apart
    // after a silence give runs of 0, 1, 2, 3, 4 and 5, so the sixth one starts talking; a 300 ms
    // pause after that changes nothing.
    if (gap <= 50)
        ++mArrivalRun;
    else if (mArrivalRun < 5 || gap > 500)
        mArrivalRun = 0;
    mLastArrival = now;
    return true;
}

void RemoteAudioDevice::UpdateDecode() noexcept
{
    // The capacity is in samples: 3200 bytes at 2 bytes each is 1600, the length of the buffer. A
    // pass that decodes nothing sets the count to 0, so old samples are not played again.
    mDecoded = mDecoder ? mDecoder->Decode(mDecodeBuffer, DECODE_BYTES / BytesPerSample()) : 0;
    if (mDecoded > 0)
        LogDevice(GetLog(), LOG_TRACE, [this](Vorn::String& line)
                  { line << "RemoteAudioDevice::UpdateDecode decoded sample size = " << mDecoded; });
    mCounters.Add(0, mDecoded);
}

U32 RemoteAudioDevice::GetSamples(S16* destination, U32 capacity) noexcept
{
    // A frame is handed out whole or not at all: 10 decoded samples do not go into room for 9. The
    // count is not cleared, so several readers in one pass get the same frame.
    if (mDecoded == 0 || mDecoded > capacity || !destination)
        return 0;
    std::memcpy(destination, mDecodeBuffer, mDecoded * BytesPerSample());
    return mDecoded;
}

bool RemoteAudioDevice::IsTalking() const noexcept
{
    const U32 now = GetLog() ? GetLog()->GetClockMilliseconds() : 0;
    if (now - mLastArrival > 500)
        return false;
    return mArrivalRun >= 5;
}

void RemoteAudioDevice::FlushCounters(VoiceCounterSink& sink) noexcept
{
    mCounters.Flush(GetLog(), HasStarted(), GetChatterRefId(), sink);
}

LocalAudioDevice::LocalAudioDevice(AudioCommon* common, U32 chatterRefId, U8 controllerIndex,
                                   AudioCapture* capture, AudioPlayback* playback, AudioEncode* encoder) noexcept
    : AudioDevice(common, chatterRefId, true), mPlayback(playback), mCapture(capture), mEncoder(encoder),
      mControllerIndex(controllerIndex)
{
}

LocalAudioDevice::~LocalAudioDevice()
{
    // Covers a device destroyed without OnFree having run; the loopback device is the only part
    // this class owns.
    DestroyLoopbackDevice();
}

void LocalAudioDevice::DestroyLoopbackDevice() noexcept
{
    if (!mLoopbackDevice)
        return;
    // Free comes before the deletion so that the device can still release its decoder, which it
    // does not own. Clearing the pointer afterwards lets OnFree and the destructor both call this.
    mLoopbackDevice->Free();
    DeleteThroughBase(mLoopbackDevice);
    mLoopbackDevice = nullptr;
}

U32 LocalAudioDevice::BytesPerSample() const noexcept
{
    return sizeof(S16);
}

EResult LocalAudioDevice::OnInit(const AudioParams& params) noexcept
{
    if (!mPlayback || !mCapture || !mEncoder)
        return EResult(EResult::Failed);
    // A failure returns at once and does not undo the parts initialised before it; freeing them is
    // left to OnFree.
    EResult result = mPlayback->Init(GetLog(), params);
    if (result.HasFailed())
        return result;
    result = mCapture->Init(GetLog(), params);
    if (result.HasFailed())
        return result;
    result = mEncoder->Init(GetLog(), AudioCodecInitParam(GetChatterRefId(), mControllerIndex));
    if (result.HasFailed())
        return result;
    if (mLoopbackType == LoopbackType::Raw)
        LogDevice(GetLog(), LOG_TRACE, [](Vorn::String& line) { line << "LocalAudioDevice::OnInit() LoopbackType(Raw)."; });
    // The type and decoder are read here, so a Codec loopback must be chosen before Init. Without
    // a decoder, Init still succeeds and there is simply no loopback device. Raw needs no setup,
    // as UpdateCapture checks for it on each pass.
    if (mLoopbackType == LoopbackType::Codec && mLoopbackDecoder)
    {
        LogDevice(GetLog(), LOG_TRACE, [](Vorn::String& line) { line << "LocalAudioDevice::OnInit() LoopbackType(Codec)."; });
        mLoopbackDevice = NewObject<RemoteAudioDevice>(GetAudioCommon(), GetChatterRefId(), mLoopbackDecoder);
        if (!mLoopbackDevice)
            return EResult(EResult::Failed);
        result = mLoopbackDevice->Init(GetLog(), params);
        if (result.HasFailed())
        {
            // The other methods take a non-null pointer as a working loopback, so one that failed
            // to initialise must not stay behind.
            DestroyLoopbackDevice();
            return result;
        }
    }
    return EResult(EResult::Ok);
}

EResult LocalAudioDevice::OnStartup() noexcept
{
    EResult result = mPlayback->Startup();
    if (result.HasFailed())
        return result;
    // The capture may already be running when this device starts, in which case it is left alone.
    if (!mCapture->HasStarted())
    {
        result = mCapture->Startup();
        if (result.HasFailed())
            return result;
    }
    if (mLoopbackDevice)
    {
        LogDevice(GetLog(), LOG_TRACE, [](Vorn::String& line) { line << "LocalAudioDevice::OnStartup() LoopbackType(Codec)."; });
        mLoopbackDevice->Startup();
    }
    return EResult(EResult::Ok);
}

EResult LocalAudioDevice::OnShutdown() noexcept
{
    if (mLoopbackDevice)
    {
        LogDevice(GetLog(), LOG_TRACE, [](Vorn::String& line) { line << "LocalAudioDevice::OnShutdown() LoopbackType(Codec)."; });
        mLoopbackDevice->Shutdown();
    }
    mPlayback->Shutdown();
    mCapture->Shutdown();
    return EResult(EResult::Ok);
}

EResult LocalAudioDevice::OnFree() noexcept
{
    if (mLoopbackDevice)
    {
        LogDevice(GetLog(), LOG_TRACE, [](Vorn::String& line) { line << "LocalAudioDevice::OnFree() LoopbackType(Codec)."; });
        // Deletes the device as well as freeing it; OnInit builds a new one if the loopback is
        // wanted again.
        DestroyLoopbackDevice();
    }
    // The constructor accepts null parts and only OnInit refuses them, so each is tested here.
    if (mPlayback)
        mPlayback->Free();
    if (mEncoder)
        mEncoder->Free();
    if (mCapture)
        mCapture->Free();
    return EResult(EResult::Ok);
}

U32 LocalAudioDevice::UpdateCapture() noexcept
{
    const U32 count = mCapture ? mCapture->ReadSamples(mCaptureBuffer, CAPTURE_BYTES / BytesPerSample()) : 0;
    mSamplesCaptured = count;
    if (count > 0)
    {
        LogDevice(GetLog(), LOG_TRACE, [count](Vorn::String& line)
                  { line << "LocalAudioDevice::UpdateCapture samplesCaptured(" << count << ")"; });
        mCounters.Add(0, count);
        mEncoder->Encode(mCaptureBuffer, count);
    }
    if (mLoopbackType == LoopbackType::Raw)
    {
        // The whole buffer is copied whatever was read; the count set next says how much of it is
        // valid, and 0 keeps GetSamples from replaying old audio.
        std::memcpy(mLoopbackBuffer, mCaptureBuffer, CAPTURE_BYTES);
        mLoopbackCount = count;
    }
    if (mLoopbackDevice)
    {
        // This decodes packets that an earlier GetPackets handed over, so frames encoded in this
        // pass are not heard before a later one.
        mLoopbackDevice->UpdateDecode();
        mLoopbackCount = mLoopbackDevice->GetSamples(mLoopbackBuffer, CAPTURE_BYTES / 2);
        LogDevice(GetLog(), LOG_TRACE, [this](Vorn::String& line)
                  { line << "LocalAudioDevice::UpdateCapture() LoopbackType(Codec) sample(" << mLoopbackCount << ")."; });
    }
    return count;
}

U32 LocalAudioDevice::GetPackets(U8* buffer, U32 capacity) noexcept
{
    if (!mEncoder || mEncoder->IsEmpty() || !buffer || capacity == 0)
        return 0;
    U32 written = 0;
    while (mEncoder->HasData())
    {
        const U32 length = mEncoder->PeekFrameLength();
        // Each packet needs two header bytes besides its frame. With 20-byte frames and a capacity
        // of 220, ten packets fill the buffer; the eleventh would need 242, so it stays in the
        // encoder for the next call.
        if (written + 2 + length > capacity)
        {
            if (length > capacity)
            {
                LogDevice(GetLog(), LOG_WARNING, [length](Vorn::String& line)
                          {
                              line << "[VoiceEngine] Warning, voice compressed frame too big (size=" << length + 1
                                   << ") can't send on the network.";
                          });
                U8 discard[256];
                mEncoder->GetFrame(discard, sizeof discard);
            }
            break;
        }
        const U32 taken = mEncoder->GetFrame(buffer + written + 2, length);
        if (taken == 0)
            break;
        // The header is written only once the frame has been taken, so a failed read uses up no
        // sequence id. The first id is 1, and the 8-bit counter wraps from 255 to 0.
        buffer[written] = mControllerIndex;
        buffer[written + 1] = ++mSequenceId;
        mCounters.Add(1, taken);
        written += 2 + taken;
    }
    // ReceivePacket splits the buffer by the common voice packet size, so header plus frame must
    // add up to that size. When nothing was written it drops the call.
    if (mLoopbackDevice)
        mLoopbackDevice->ReceivePacket(buffer, written);
    LogDevice(GetLog(), LOG_TRACE, [&](Vorn::String& line)
              {
                  line << "LocalAudioDevice::GetPackets packetSize(" << written << ") controllerIndex("
                       << U32(mControllerIndex) << ") sequenceId(" << U32(buffer[1]) << ")";
              });
    return written;
}

U32 LocalAudioDevice::GetSamples(S16* destination, U32 capacity) noexcept
{
    // The count stays 0 without a loopback, so a local chatter's own playback gets nothing from
    // this device. As with the remote device, too small a destination takes no samples.
    if (mLoopbackCount == 0 || mLoopbackCount > capacity || !destination)
        return 0;
    LogDevice(GetLog(), LOG_TRACE, [this](Vorn::String& line)
              { line << "LocalAudioDevice::GetSamples ChatterRefId(" << GetChatterRefId() << ") size(" << mLoopbackCount << ")"; });
    std::memcpy(destination, mLoopbackBuffer, mLoopbackCount * BytesPerSample());
    return mLoopbackCount;
}

bool LocalAudioDevice::IsTalking() const noexcept
{
    return mCapture && mCapture->IsTalking();
}

void LocalAudioDevice::FlushCounters(VoiceCounterSink& sink) noexcept
{
    mCounters.Flush(GetLog(), HasStarted(), GetChatterRefId(), sink);
}
} // namespace nimbral::sonvel::voice
