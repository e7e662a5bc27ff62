#pragma once

// The voice chat's audio devices: output endpoints whose presence comes and goes, microphones
// that deliver PCM buffers on a thread of their own, and speakers that mix their voices into a
// buffer the caller reads by the speaker's clock. Tests add the devices, feed the microphones,
// switch the endpoints and advance the speakers. Built with SDL2, the machine's own microphones
// and speakers join them on request, over SDL's capture and playback devices. Uses nothing of
// the engine, so that the networking library can link it; every call may come from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Voice
{
// ---- Output endpoints ------------------------------------------------------------------------

// Whether the endpoint is plugged in; an endpoint nobody has named is present.
bool fIsEndpointPresent(const std::string& id) noexcept;
// Plugs the endpoint in or out and tells every listener (on the calling thread).
void fSetEndpointPresent(const std::string& id, bool present) noexcept;
using EndpointListener = void (*)(void* context, const char* id, bool present);
// A handle for fRemoveEndpointListener; the listener is called until it is removed, and never
// after that call returns.
int fAddEndpointListener(EndpointListener listener, void* context) noexcept;
void fRemoveEndpointListener(int handle) noexcept;

// ---- Microphones -----------------------------------------------------------------------------

struct CaptureFormat
{
    std::uint32_t sampleRate = 8000;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t channels = 1;
};

// Adds a microphone under its friendly name with the one format it offers.
void fAddCaptureDevice(const std::string& friendlyName, const CaptureFormat& format) noexcept;
// The microphones' friendly names in the order they were added.
std::vector<std::string> fCaptureDeviceNames() noexcept;
// Removes every microphone and speaker and plugs every endpoint in (tests start from nothing).
void fResetDevices() noexcept;

// ---- The machine's own devices -----------------------------------------------------------------

// Whether the library was built over SDL2's audio devices.
bool fSystemDevicesBuilt() noexcept;
// Adds the machine's microphones and speakers behind those added so far, on SDL's audio driver
// of the name (SDL's own choice when empty; the one already running when SDL's audio is up):
// first "Default", the system's default device, then each device under SDL's name for it. A
// speaker's endpoint id is its name. Such a microphone delivers buffers on SDL's thread in the
// format it opened with (16-bit, the device's rate and channels); such a speaker plays on SDL's
// clock, so fAdvancePlayback and fTakePlayed do nothing for it. False, with the reason, when
// SDL's audio cannot start or the library was built without SDL2. Once added, a later call adds
// nothing (until fResetDevices).
bool fAddSystemDevices(const std::string& driver, std::string& error) noexcept;

// Called on the microphone's thread with one buffer of PCM in the device's format.
using CaptureCallback = void (*)(void* context, const std::uint8_t* data, std::size_t bytes);
class CaptureStream;
// Opens the named microphone; null when there is none or the machine's device does not open.
// The callback runs only while started.
CaptureStream* fOpenCapture(const std::string& friendlyName, CaptureCallback callback, void* context) noexcept;
CaptureFormat fCaptureFormat(const CaptureStream* stream) noexcept;
void fStartCapture(CaptureStream* stream) noexcept;
// Returns once no callback runs for the stream.
void fStopCapture(CaptureStream* stream) noexcept;
void fCloseCapture(CaptureStream* stream) noexcept;
// Queues a buffer on the named microphone; its thread delivers buffers in order to an open,
// started stream (buffers fed meanwhile to a stopped one are dropped).
void fFeedCapture(const std::string& friendlyName, const std::vector<std::uint8_t>& buffer) noexcept;
// Waits until every buffer fed so far to the microphone has been delivered or dropped.
void fWaitCaptureIdle(const std::string& friendlyName) noexcept;

// ---- Speakers --------------------------------------------------------------------------------

// Adds a speaker under its display name, playing on the endpoint with the id.
void fAddPlaybackDevice(const std::string& displayName, const std::string& endpointId) noexcept;
struct PlaybackDeviceInfo
{
    std::string displayName;
    std::string endpointId;
};
std::vector<PlaybackDeviceInfo> fPlaybackDevices() noexcept;

class PlaybackStream;
class PlaybackVoice;
// Called when the speaker has played a buffer (or flushed it), with the buffer's context.
using BufferEndCallback = void (*)(void* owner, void* bufferContext);
// Opens the speaker at the index of fPlaybackDevices; null when there is none.
PlaybackStream* fOpenPlayback(std::size_t index, BufferEndCallback onBufferEnd, void* owner) noexcept;
void fClosePlayback(PlaybackStream* stream) noexcept;
// The stream's master volume (1 is unchanged).
void fSetVolume(PlaybackStream* stream, float volume) noexcept;
float fGetVolume(const PlaybackStream* stream) noexcept;
PlaybackVoice* fCreateVoice(PlaybackStream* stream) noexcept;
// Hands every queued buffer back through the callback and removes the voice.
void fDestroyVoice(PlaybackVoice* voice) noexcept;
void fSetVoiceVolume(PlaybackVoice* voice, float volume) noexcept;
// Queues mono 16-bit samples at 8000 Hz behind the voice's other buffers; the samples stay the
// caller's until the buffer-end callback hands the context back.
bool fSubmit(PlaybackVoice* voice, const std::int16_t* samples, std::size_t count, void* bufferContext) noexcept;
std::size_t fQueuedBuffers(const PlaybackVoice* voice) noexcept;

// The speaker's clock: plays `frames` samples at 8000 Hz, mixing every voice at its volume and
// the master volume (clamped to 16 bits), silence where no voice has samples, and hands back each
// buffer played to its end.
void fAdvancePlayback(PlaybackStream* stream, std::size_t frames) noexcept;
// What the speaker has played since the last take, oldest first.
std::vector<std::int16_t> fTakePlayed(PlaybackStream* stream) noexcept;
} // namespace Platform::Voice
