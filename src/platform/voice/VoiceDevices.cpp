/*
 * Keeps one process-wide State of microphones, speakers, endpoint presence and listeners, and
 * moves PCM between devices and client callbacks. A test microphone's buffers go from fFeedCapture
 * through a queue to RunMic on its own thread; a machine's microphone goes straight from SDL's
 * thread to the callback. Both kinds of speaker mix through MixLocked, driven by fAdvancePlayback
 * or by OnSystemPlayback. One lock guards devices, voices and queues, and it is released before
 * capture and buffer-end callbacks run. Capture streams are closed before fResetDevices, since
 * each points at its microphone.
 */
#include "platform/voice/VoiceDevices.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#ifdef GAV_WITH_SDL2
#include <SDL.h>
#endif

namespace Platform::Voice
{
namespace
{
// Held through a unique_ptr so that its address stays fixed: RunMic and the CaptureStreams opened
// on it keep raw pointers to it.
struct Mic
{
    std::string name;
    CaptureFormat format;
    std::deque<std::vector<std::uint8_t>> queue;
    CaptureStream* stream = nullptr;
    std::thread thread;
    bool quit = false;
    // True while RunMic is inside the callback with the lock released; fStopCapture waits for it
    // to fall, so that the stream can then be deleted.
    bool busy = false;
    std::condition_variable wake;
    // One of the machine's microphones, opened through SDL under systemName (empty: the default
    // device); it has no thread and no queue of its own.
    bool system = false;
    std::string systemName;
};

struct Speaker
{
    std::string displayName;
    std::string endpointId;
    bool system = false;
    std::string systemName;
};

struct Listener
{
    int handle;
    EndpointListener function;
    void* context;
};

struct State
{
    // Guards the microphones, speakers and presence, and also the volumes, voices, buffers and
    // played samples of open streams. A listener may take it while listenerLock is held, so
    // listenerLock must not be taken under it.
    std::mutex lock;
    std::condition_variable idle;
    std::vector<std::unique_ptr<Mic>> mics;
    std::vector<Speaker> speakers;
    std::map<std::string, bool> presence;
    // Held while listeners run, so that a removed listener is never called after its removal.
    std::mutex listenerLock;
    std::vector<Listener> listeners;
    int nextHandle = 1;
    // Whether fAddSystemDevices started SDL's audio (and so stops it again at a reset).
    bool ownsSystemAudio = false;

    ~State()
    {
        // Microphone threads still running at exit are stopped before their state goes.
        std::unique_lock guard(lock);
        for (auto& mic : mics)
        {
            mic->quit = true;
            mic->wake.notify_all();
        }
        guard.unlock();
        for (auto& mic : mics)
            if (mic->thread.joinable())
                mic->thread.join();
    }
};

State& Get() noexcept
{
    static State state;
    return state;
}

Mic* FindMic(State& state, const std::string& name) noexcept
{
    for (auto& mic : state.mics)
        if (mic->name == name)
            return mic.get();
    return nullptr;
}
} // namespace

class CaptureStream
{
public:
    CaptureStream(Mic* mic, CaptureCallback callback, void* context)
        : mic(mic), callback(callback), context(context), format(mic->format)
    {
    }
    Mic* mic;
    CaptureCallback callback;
    void* context;
    CaptureFormat format;
    bool started = false;
    // The machine's device the stream reads (0: a test microphone), and whether its buffers
    // go to the callback; SDL's thread reads the flag without the state's lock.
    std::uint32_t systemDevice = 0;
    std::atomic<bool> live{false};
};

struct QueuedBuffer
{
    const std::int16_t* samples;
    std::size_t count;
    // Index of the next sample to play; it stays below count while the buffer is queued, as
    // MixLocked removes the buffer once the two meet.
    std::size_t position;
    void* context;
};

class PlaybackVoice
{
public:
    PlaybackStream* stream;
    float volume = 1.0f;
    std::deque<QueuedBuffer> buffers;
};

class PlaybackStream
{
public:
    PlaybackStream(std::size_t index, BufferEndCallback onBufferEnd, void* owner)
        : index(index), onBufferEnd(onBufferEnd), owner(owner)
    {
    }
    std::size_t index;
    BufferEndCallback onBufferEnd;
    void* owner;
    float volume = 1.0f;
    // Held by pointer because callers keep the raw PlaybackVoice from fCreateVoice while this
    // vector grows and shrinks.
    std::vector<std::unique_ptr<PlaybackVoice>> voices;
    std::vector<std::int16_t> played;
    // The machine's device the stream plays on (0: a test speaker), and what SDL's thread mixes
    // into and hands back.
    std::uint32_t systemDevice = 0;
    std::vector<std::int16_t> systemMix;
    std::vector<void*> systemEnded;
};

namespace
{
// Mixes the next `frames` samples of every voice into `out`, noting each buffer played to its
// end; the caller holds the state's lock.
void MixLocked(PlaybackStream& stream, std::int16_t* out, std::size_t frames, std::vector<void*>& ended) noexcept
{
    // A voice gives at most one sample a frame. When a buffer ends at frame n, the one queued
    // behind it supplies frame n + 1, so buffers queued in time play without a gap.
    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        float mixed = 0.0f;
        for (auto& voice : stream.voices)
        {
            if (voice->buffers.empty())
                continue;
            QueuedBuffer& buffer = voice->buffers.front();
            // The sample is read before the end is checked, so a queued buffer must hold at least
            // one; fSubmit refuses a count of 0.
            mixed += float(buffer.samples[buffer.position++]) * voice->volume;
            if (buffer.position == buffer.count)
            {
                ended.push_back(buffer.context);
                voice->buffers.pop_front();
            }
        }
        // The clamp comes after both volumes: two voices at 30000 and volume 1 sum to 60000, which
        // a master volume of 0.5 brings to 30000 and one of 1 leaves to be held at 32767. The
        // conversion then cuts any fraction toward zero.
        mixed *= stream.volume;
        out[frame] = std::int16_t(std::clamp(mixed, -32768.0f, 32767.0f));
    }
}

#ifdef GAV_WITH_SDL2
void SDLCALL OnSystemCapture(void* userdata, Uint8* data, int bytes)
{
    auto* stream = static_cast<CaptureStream*>(userdata);
    if (bytes > 0 && stream->live.load())
        stream->callback(stream->context, data, std::size_t(bytes));
}

void SDLCALL OnSystemPlayback(void* userdata, Uint8* data, int bytes)
{
    auto* stream = static_cast<PlaybackStream*>(userdata);
    const std::size_t frames = bytes > 0 ? std::size_t(bytes) / sizeof(std::int16_t) : 0;
    stream->systemMix.resize(frames);
    stream->systemEnded.clear();
    {
        // SDL's thread takes the state's lock here, so a playback device must not be closed, nor
        // SDL's audio quit, by a thread holding it: both wait for this callback to finish.
        std::lock_guard lock(Get().lock);
        MixLocked(*stream, stream->systemMix.data(), frames, stream->systemEnded);
    }
    std::memcpy(data, stream->systemMix.data(), frames * sizeof(std::int16_t));
    // The buffer-end callbacks run outside the lock, as the test speakers' do.
    for (void* context : stream->systemEnded)
        if (stream->onBufferEnd)
            stream->onBufferEnd(stream->owner, context);
}

// Opens the machine's device of the name (empty: the default one) for 16-bit mono at the rate,
// with SDL converting whatever of that `allowed` does not let the device change; paused.
SDL_AudioDeviceID OpenSystemDevice(const std::string& name, bool capture, int rate, Uint16 frames,
                                   SDL_AudioCallback callback, void* userdata, int allowed,
                                   SDL_AudioSpec& obtained) noexcept
{
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 1;
    wanted.samples = frames;
    wanted.callback = callback;
    wanted.userdata = userdata;
    // SDL reads a null name as its default device and returns 0 when the open fails, which leaves
    // 0 free to mark a test device in systemDevice.
    return SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), capture ? 1 : 0, &wanted, &obtained, allowed);
}

// Opens the machine's microphone: 16-bit little-endian samples, at the device's rate and
// channels where they differ from 48000 Hz mono, 512 frames a buffer (within what the capture
// takes at once at any rate up to 48000 Hz). Paused until started.
bool OpenSystemCapture(CaptureStream& stream, const std::string& name) noexcept
{
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device =
        OpenSystemDevice(name, true, 48000, 512, &OnSystemCapture, &stream,
                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE, obtained);
    if (device == 0)
        return false;
    stream.systemDevice = device;
    // The sample format is not among the allowed changes, so the width is 16 bits whatever the
    // hardware uses. A device opened at 44100 Hz stereo gives {44100, 16, 2}, or 4 bytes a frame.
    stream.format = {std::uint32_t(obtained.freq), 16, std::uint16_t(obtained.channels ? obtained.channels : 1)};
    return true;
}

// Opens the machine's speaker at 8000 Hz mono 16-bit (SDL converts to what the device takes)
// and starts it: it plays silence while no voice has samples.
bool OpenSystemPlayback(PlaybackStream& stream, const std::string& name) noexcept
{
    SDL_AudioSpec obtained{};
    // No change is allowed, so SDL asks OnSystemPlayback for the same 8000 Hz mono samples that
    // fSubmit queues; 256 frames are 32 ms of sound.
    const SDL_AudioDeviceID device = OpenSystemDevice(name, false, 8000, 256, &OnSystemPlayback, &stream, 0, obtained);
    if (device == 0)
        return false;
    stream.systemDevice = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}
#else
// Without SDL there are no machine's devices to open.
bool OpenSystemCapture(CaptureStream&, const std::string&) noexcept
{
    return false;
}

bool OpenSystemPlayback(PlaybackStream&, const std::string&) noexcept
{
    return false;
}
#endif

void RunMic(Mic* mic) noexcept
{
    State& state = Get();
    std::unique_lock lock(state.lock);
    for (;;)
    {
        mic->wake.wait(lock, [mic] { return mic->quit || !mic->queue.empty(); });
        // Tested before the queue is touched, so a microphone being removed drops what it has not
        // yet delivered.
        if (mic->quit)
            return;
        std::vector<std::uint8_t> buffer = std::move(mic->queue.front());
        mic->queue.pop_front();
        CaptureStream* stream = mic->stream;
        if (stream && stream->started)
        {
            // The lock has been held since the buffer left the queue, so fWaitCaptureIdle cannot
            // find the queue empty and busy still false in between.
            mic->busy = true;
            // Callback and context are copied under the lock, which is then released so that
            // fFeedCapture and the other devices are not held up by a slow callback.
            const CaptureCallback callback = stream->callback;
            void* context = stream->context;
            lock.unlock();
            callback(context, buffer.data(), buffer.size());
            lock.lock();
            mic->busy = false;
        }
        // Signalled for dropped buffers too; otherwise fWaitCaptureIdle could sleep on after a
        // buffer fed to a stopped stream.
        state.idle.notify_all();
    }
}

// Entered and left with the lock held, but releases it for the join, because the thread must take
// it to wake and see quit. A callback in progress finishes first. A machine's microphone has no
// thread, so nothing is joined.
void StopMic(State& state, Mic& mic, std::unique_lock<std::mutex>& lock) noexcept
{
    mic.quit = true;
    mic.wake.notify_all();
    lock.unlock();
    if (mic.thread.joinable())
        mic.thread.join();
    lock.lock();
    (void)state;
}
} // namespace

bool fIsEndpointPresent(const std::string& id) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    const auto found = state.presence.find(id);
    return found == state.presence.end() || found->second;
}

void fSetEndpointPresent(const std::string& id, bool present) noexcept
{
    State& state = Get();
    {
        // Stored, and the lock released, before the listeners run, so a listener that asks
        // fIsEndpointPresent can do so and finds the switch already made.
        std::lock_guard lock(state.lock);
        state.presence[id] = present;
    }
    // The mutex is not recursive: a listener must not add or remove listeners or switch an
    // endpoint from within its call. Listeners are told even when the presence is the same as
    // before.
    std::lock_guard calls(state.listenerLock);
    for (const Listener& listener : state.listeners)
        listener.function(listener.context, id.c_str(), present);
}

int fAddEndpointListener(EndpointListener listener, void* context) noexcept
{
    State& state = Get();
    std::lock_guard calls(state.listenerLock);
    // Handles count up from 1 and are not given out again after a removal or a reset. A new
    // listener hears of later switches, not of the current state.
    const int handle = state.nextHandle++;
    state.listeners.push_back({handle, listener, context});
    return handle;
}

void fRemoveEndpointListener(int handle) noexcept
{
    State& state = Get();
    std::lock_guard calls(state.listenerLock);
    std::erase_if(state.listeners, [handle](const Listener& listener) { return listener.handle == handle; });
}

void fAddCaptureDevice(const std::string& friendlyName, const CaptureFormat& format) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    auto mic = std::make_unique<Mic>();
    mic->name = friendlyName;
    mic->format = format;
    mic->thread = std::thread(RunMic, mic.get());
    state.mics.push_back(std::move(mic));
}

std::vector<std::string> fCaptureDeviceNames() noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    std::vector<std::string> names;
    for (const auto& mic : state.mics)
        names.push_back(mic->name);
    return names;
}

// Capture streams must be closed first, as they keep pointers to the microphones freed here.
// Listeners stay registered and are not told that the endpoints count as present again.
void fResetDevices() noexcept
{
    State& state = Get();
    std::unique_lock lock(state.lock);
    for (auto& mic : state.mics)
        StopMic(state, *mic, lock);
    state.mics.clear();
    state.speakers.clear();
    state.presence.clear();
    // Taken under the lock, but the quit comes after its release: SDL_AudioQuit waits for SDL's
    // threads, and OnSystemPlayback may be waiting for this lock.
    const bool stopAudio = std::exchange(state.ownsSystemAudio, false);
    lock.unlock();
#ifdef GAV_WITH_SDL2
    if (stopAudio)
        SDL_AudioQuit();
#else
    (void)stopAudio;
#endif
}

bool fSystemDevicesBuilt() noexcept
{
#ifdef GAV_WITH_SDL2
    return true;
#else
    return false;
#endif
}

bool fAddSystemDevices(const std::string& driver, std::string& error) noexcept
{
#ifdef GAV_WITH_SDL2
    State& state = Get();
    {
        // The machine's devices are added once: a second call finds them there.
        std::lock_guard lock(state.lock);
        for (const auto& mic : state.mics)
            if (mic->system)
                return true;
    }
    // SDL's audio already running (the sound layer's) is used as it is: starting it again would
    // close the devices open on it.
    bool started = false;
    if (SDL_GetCurrentAudioDriver() == nullptr)
    {
        if (SDL_AudioInit(driver.empty() ? nullptr : driver.c_str()) != 0)
        {
            error = SDL_GetError();
            return false;
        }
        started = true;
    }
    std::vector<std::string> microphones;
    std::vector<std::string> speakers;
    for (const int capture : {1, 0})
    {
        std::vector<std::string>& names = capture ? microphones : speakers;
        const int count = SDL_GetNumAudioDevices(capture);
        // A null or empty name is skipped, since an empty systemName would open the default device
        // instead.
        for (int i = 0; i < count; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, capture); name && *name)
                names.emplace_back(name);
    }
    std::lock_guard lock(state.lock);
    state.ownsSystemAudio = state.ownsSystemAudio || started;
    auto addMic = [&state](const std::string& shown, const std::string& systemName)
    {
        auto mic = std::make_unique<Mic>();
        mic->name = shown;
        mic->system = true;
        mic->systemName = systemName;
        state.mics.push_back(std::move(mic));
    };
    // Added even when SDL lists no devices, so that after one successful call the check at the top
    // finds a system microphone.
    addMic("Default", "");
    for (const std::string& name : microphones)
        addMic(name, name);
    state.speakers.push_back({"Default", "Default", true, ""});
    for (const std::string& name : speakers)
        state.speakers.push_back({name, name, true, name});
    return true;
#else
    (void)driver;
    error = "built without SDL2";
    return false;
#endif
}

CaptureStream* fOpenCapture(const std::string& friendlyName, CaptureCallback callback, void* context) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    Mic* mic = FindMic(state, friendlyName);
    // Both delivery paths call the callback without a null check, so a null one is refused here.
    if (!mic || !callback)
        return nullptr;
    auto* stream = new CaptureStream(mic, callback, context);
    if (mic->system && !OpenSystemCapture(*stream, mic->systemName))
    {
        delete stream;
        return nullptr;
    }
    mic->stream = stream;
    return stream;
}

CaptureFormat fCaptureFormat(const CaptureStream* stream) noexcept
{
    return stream ? stream->format : CaptureFormat{};
}

void fStartCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
    State& state = Get();
    {
        std::lock_guard lock(state.lock);
        stream->started = true;
    }
#ifdef GAV_WITH_SDL2
    if (stream->systemDevice)
    {
        // Raised before the device is unpaused, so that the first buffer is not dropped.
        stream->live = true;
        SDL_PauseAudioDevice(stream->systemDevice, 0);
    }
#endif
}

void fStopCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
#ifdef GAV_WITH_SDL2
    if (stream->systemDevice)
    {
        // The pause takes the device's lock, which SDL holds while a buffer is delivered.
        stream->live = false;
        SDL_PauseAudioDevice(stream->systemDevice, 1);
        return;
    }
#endif
    State& state = Get();
    std::unique_lock lock(state.lock);
    stream->started = false;
    // With started cleared, RunMic begins no new callback, and this waits out the one in progress.
    // It must not be reached from a test microphone's own callback: busy stays true until that
    // returns, so the wait would never end.
    state.idle.wait(lock, [stream] { return !stream->mic->busy; });
}

void fCloseCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
    // The order matters: deliveries stop, SDL's device closes so that its thread no longer uses
    // the stream, the microphone lets go of it, and only then is it deleted.
    fStopCapture(stream);
#ifdef GAV_WITH_SDL2
    if (stream->systemDevice)
        SDL_CloseAudioDevice(stream->systemDevice);
#endif
    State& state = Get();
    {
        std::lock_guard lock(state.lock);
        // The microphone may already point at a stream opened later, which must stay attached.
        if (stream->mic->stream == stream)
            stream->mic->stream = nullptr;
    }
    delete stream;
}

void fFeedCapture(const std::string& friendlyName, const std::vector<std::uint8_t>& buffer) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    if (Mic* mic = FindMic(state, friendlyName); mic && !mic->system)
    {
        mic->queue.push_back(buffer);
        mic->wake.notify_all();
    }
}

void fWaitCaptureIdle(const std::string& friendlyName) noexcept
{
    State& state = Get();
    std::unique_lock lock(state.lock);
    Mic* mic = FindMic(state, friendlyName);
    // An empty queue is not enough: RunMic takes the last buffer out before it calls back, and
    // busy covers that time. Buffers fed during the wait are waited for as well.
    if (mic && !mic->system)
        state.idle.wait(lock, [mic] { return mic->queue.empty() && !mic->busy; });
}

void fAddPlaybackDevice(const std::string& displayName, const std::string& endpointId) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    state.speakers.push_back({displayName, endpointId, false, {}});
}

std::vector<PlaybackDeviceInfo> fPlaybackDevices() noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    std::vector<PlaybackDeviceInfo> devices;
    for (const Speaker& speaker : state.speakers)
        devices.push_back({speaker.displayName, speaker.endpointId});
    return devices;
}

PlaybackStream* fOpenPlayback(std::size_t index, BufferEndCallback onBufferEnd, void* owner) noexcept
{
    State& state = Get();
    // Copied so that the lock is free while SDL opens and starts the device, whose callback takes
    // that same lock.
    Speaker speaker;
    {
        std::lock_guard lock(state.lock);
        if (index >= state.speakers.size())
            return nullptr;
        speaker = state.speakers[index];
    }
    auto* stream = new PlaybackStream(index, onBufferEnd, owner);
    if (speaker.system && !OpenSystemPlayback(*stream, speaker.systemName))
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

void fClosePlayback(PlaybackStream* stream) noexcept
{
    if (!stream)
        return;
#ifdef GAV_WITH_SDL2
    // Closed first: SDL's thread mixes no more once the close returns.
    if (stream->systemDevice)
        SDL_CloseAudioDevice(stream->systemDevice);
#endif
    // Each pass removes the last voice, and its queued buffers come back through onBufferEnd while
    // the stream still exists. The voices' pointers are invalid afterwards.
    while (!stream->voices.empty())
        fDestroyVoice(stream->voices.back().get());
    delete stream;
}

void fSetVolume(PlaybackStream* stream, float volume) noexcept
{
    if (!stream)
        return;
    State& state = Get();
    std::lock_guard lock(state.lock);
    stream->volume = volume;
}

float fGetVolume(const PlaybackStream* stream) noexcept
{
    if (!stream)
        return 0.0f;
    State& state = Get();
    std::lock_guard lock(state.lock);
    return stream->volume;
}

PlaybackVoice* fCreateVoice(PlaybackStream* stream) noexcept
{
    if (!stream)
        return nullptr;
    State& state = Get();
    std::lock_guard lock(state.lock);
    stream->voices.push_back(std::make_unique<PlaybackVoice>());
    stream->voices.back()->stream = stream;
    return stream->voices.back().get();
}

void fDestroyVoice(PlaybackVoice* voice) noexcept
{
    if (!voice)
        return;
    State& state = Get();
    PlaybackStream* stream = voice->stream;
    std::vector<void*> flushed;
    std::unique_ptr<PlaybackVoice> owned;
    {
        std::lock_guard lock(state.lock);
        // The front buffer counts even when partly played: with three queued and the first half
        // played, three callbacks follow, in queue order. MixLocked removes finished buffers under
        // the same lock, so none is collected both there and here.
        for (const QueuedBuffer& buffer : voice->buffers)
            flushed.push_back(buffer.context);
        auto found = std::find_if(stream->voices.begin(), stream->voices.end(),
                                  [voice](const auto& held) { return held.get() == voice; });
        if (found != stream->voices.end())
        {
            // Moving the voice out ends its mixing now but puts off its destruction until the
            // function returns, after the callbacks.
            owned = std::move(*found);
            stream->voices.erase(found);
        }
    }
    for (void* context : flushed)
        if (stream->onBufferEnd)
            stream->onBufferEnd(stream->owner, context);
}

void fSetVoiceVolume(PlaybackVoice* voice, float volume) noexcept
{
    if (!voice)
        return;
    State& state = Get();
    std::lock_guard lock(state.lock);
    voice->volume = volume;
}

bool fSubmit(PlaybackVoice* voice, const std::int16_t* samples, std::size_t count, void* bufferContext) noexcept
{
    if (!voice || !samples || count == 0)
        return false;
    State& state = Get();
    std::lock_guard lock(state.lock);
    voice->buffers.push_back({samples, count, 0, bufferContext});
    return true;
}

std::size_t fQueuedBuffers(const PlaybackVoice* voice) noexcept
{
    if (!voice)
        return 0;
    State& state = Get();
    std::lock_guard lock(state.lock);
    // A partly played buffer still counts: with two queued, the number falls to 1 when the last
    // sample of the first is mixed.
    return voice->buffers.size();
}

void fAdvancePlayback(PlaybackStream* stream, std::size_t frames) noexcept
{
    if (!stream || stream->systemDevice)
        return;
    State& state = Get();
    std::vector<void*> ended;
    {
        std::lock_guard lock(state.lock);
        // New samples go behind those not yet taken: with 160 waiting and 160 frames asked for,
        // the mix fills indices 160 to 319.
        const std::size_t from = stream->played.size();
        stream->played.resize(from + frames);
        MixLocked(*stream, stream->played.data() + from, frames, ended);
    }
    // Run without the lock, so that the callback can queue the next buffer through fSubmit.
    for (void* context : ended)
        if (stream->onBufferEnd)
            stream->onBufferEnd(stream->owner, context);
}

std::vector<std::int16_t> fTakePlayed(PlaybackStream* stream) noexcept
{
    if (!stream || stream->systemDevice)
        return {};
    State& state = Get();
    std::lock_guard lock(state.lock);
    // Leaves an empty list, so the next fAdvancePlayback writes from index 0 and no sample is
    // taken twice.
    return std::exchange(stream->played, {});
}
} // namespace Platform::Voice
