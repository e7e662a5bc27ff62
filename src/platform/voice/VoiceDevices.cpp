#include "platform/voice/VoiceDevices.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform::Voice
{
namespace
{
struct Mic
{
    std::string name;
    CaptureFormat format;
    std::deque<std::vector<std::uint8_t>> queue;
    CaptureStream* stream = nullptr;
    std::thread thread;
    bool quit = false;
    bool busy = false;
    std::condition_variable wake;
};

struct Speaker
{
    std::string displayName;
    std::string endpointId;
};

struct Listener
{
    int handle;
    EndpointListener function;
    void* context;
};

struct State
{
    std::mutex lock;
    std::condition_variable idle;
    std::vector<std::unique_ptr<Mic>> mics;
    std::vector<Speaker> speakers;
    std::map<std::string, bool> presence;
    // Held while listeners run, so that a removed listener is never called after its removal.
    std::mutex listenerLock;
    std::vector<Listener> listeners;
    int nextHandle = 1;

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
    CaptureStream(Mic* mic, CaptureCallback callback, void* context) : mic(mic), callback(callback), context(context) {}
    Mic* mic;
    CaptureCallback callback;
    void* context;
    bool started = false;
};

struct QueuedBuffer
{
    const std::int16_t* samples;
    std::size_t count;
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
    std::vector<std::unique_ptr<PlaybackVoice>> voices;
    std::vector<std::int16_t> played;
};

namespace
{
void RunMic(Mic* mic) noexcept
{
    State& state = Get();
    std::unique_lock lock(state.lock);
    for (;;)
    {
        mic->wake.wait(lock, [mic] { return mic->quit || !mic->queue.empty(); });
        if (mic->quit)
            return;
        std::vector<std::uint8_t> buffer = std::move(mic->queue.front());
        mic->queue.pop_front();
        CaptureStream* stream = mic->stream;
        if (stream && stream->started)
        {
            mic->busy = true;
            const CaptureCallback callback = stream->callback;
            void* context = stream->context;
            lock.unlock();
            callback(context, buffer.data(), buffer.size());
            lock.lock();
            mic->busy = false;
        }
        state.idle.notify_all();
    }
}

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
        std::lock_guard lock(state.lock);
        state.presence[id] = present;
    }
    std::lock_guard calls(state.listenerLock);
    for (const Listener& listener : state.listeners)
        listener.function(listener.context, id.c_str(), present);
}

int fAddEndpointListener(EndpointListener listener, void* context) noexcept
{
    State& state = Get();
    std::lock_guard calls(state.listenerLock);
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

void fResetDevices() noexcept
{
    State& state = Get();
    std::unique_lock lock(state.lock);
    for (auto& mic : state.mics)
        StopMic(state, *mic, lock);
    state.mics.clear();
    state.speakers.clear();
    state.presence.clear();
}

CaptureStream* fOpenCapture(const std::string& friendlyName, CaptureCallback callback, void* context) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    Mic* mic = FindMic(state, friendlyName);
    if (!mic || !callback)
        return nullptr;
    auto* stream = new CaptureStream(mic, callback, context);
    mic->stream = stream;
    return stream;
}

CaptureFormat fCaptureFormat(const CaptureStream* stream) noexcept
{
    return stream ? stream->mic->format : CaptureFormat{};
}

void fStartCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
    State& state = Get();
    std::lock_guard lock(state.lock);
    stream->started = true;
}

void fStopCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
    State& state = Get();
    std::unique_lock lock(state.lock);
    stream->started = false;
    state.idle.wait(lock, [stream] { return !stream->mic->busy; });
}

void fCloseCapture(CaptureStream* stream) noexcept
{
    if (!stream)
        return;
    fStopCapture(stream);
    State& state = Get();
    {
        std::lock_guard lock(state.lock);
        if (stream->mic->stream == stream)
            stream->mic->stream = nullptr;
    }
    delete stream;
}

void fFeedCapture(const std::string& friendlyName, const std::vector<std::uint8_t>& buffer) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    if (Mic* mic = FindMic(state, friendlyName))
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
    if (mic)
        state.idle.wait(lock, [mic] { return mic->queue.empty() && !mic->busy; });
}

void fAddPlaybackDevice(const std::string& displayName, const std::string& endpointId) noexcept
{
    State& state = Get();
    std::lock_guard lock(state.lock);
    state.speakers.push_back({displayName, endpointId});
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
    std::lock_guard lock(state.lock);
    if (index >= state.speakers.size())
        return nullptr;
    return new PlaybackStream(index, onBufferEnd, owner);
}

void fClosePlayback(PlaybackStream* stream) noexcept
{
    if (!stream)
        return;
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
        for (const QueuedBuffer& buffer : voice->buffers)
            flushed.push_back(buffer.context);
        auto found = std::find_if(stream->voices.begin(), stream->voices.end(),
                                  [voice](const auto& held) { return held.get() == voice; });
        if (found != stream->voices.end())
        {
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
    return voice->buffers.size();
}

void fAdvancePlayback(PlaybackStream* stream, std::size_t frames) noexcept
{
    if (!stream)
        return;
    State& state = Get();
    std::vector<void*> ended;
    {
        std::lock_guard lock(state.lock);
        for (std::size_t frame = 0; frame < frames; ++frame)
        {
            float mixed = 0.0f;
            for (auto& voice : stream->voices)
            {
                if (voice->buffers.empty())
                    continue;
                QueuedBuffer& buffer = voice->buffers.front();
                mixed += float(buffer.samples[buffer.position++]) * voice->volume;
                if (buffer.position == buffer.count)
                {
                    ended.push_back(buffer.context);
                    voice->buffers.pop_front();
                }
            }
            mixed *= stream->volume;
            stream->played.push_back(std::int16_t(std::clamp(mixed, -32768.0f, 32767.0f)));
        }
    }
    for (void* context : ended)
        if (stream->onBufferEnd)
            stream->onBufferEnd(stream->owner, context);
}

std::vector<std::int16_t> fTakePlayed(PlaybackStream* stream) noexcept
{
    if (!stream)
        return {};
    State& state = Get();
    std::lock_guard lock(state.lock);
    return std::exchange(stream->played, {});
}
} // namespace Platform::Voice
