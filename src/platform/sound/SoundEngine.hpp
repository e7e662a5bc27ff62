#pragma once

// The sound engine stand-in: the calls the audio system, its sources and its bank manager make,
// and a small mixer behind them that plays 16-bit PCM for real. Any thread may call; one lock
// guards the state, and the mixer never takes it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Sound
{
// Results as the kit numbers them: 1 is success.
using tResult = std::int32_t;
constexpr tResult cSuccess = 1;
constexpr tResult cFail = 2;
constexpr tResult cPartialSuccess = 3;
constexpr tResult cNotImplemented = 4;
constexpr tResult cFileNotFound = 66;
constexpr tResult cInvalidLanguage = 22;
constexpr tResult cInsufficientMemory = 52;
constexpr tResult cBankAlreadyLoaded = 68;
constexpr tResult cInvalidFile = 18;
constexpr tResult cIdNotFound = 15;

using tGameObjectId = std::uint64_t;
using tPlayingId = std::uint32_t;
using tUniqueId = std::uint32_t;
using tBankId = std::uint32_t;
using tDeviceId = std::uint32_t;
// Game parameters set on this object are the global values.
constexpr tGameObjectId cGlobalGameObject = ~tGameObjectId(0);
constexpr tDeviceId cInvalidDevice = ~tDeviceId(0);
constexpr tPlayingId cInvalidPlayingId = 0;

constexpr std::uint32_t cSampleRate = 48000;
constexpr std::uint32_t cChannels = 2;
constexpr std::uint32_t cDefaultFramesPerRender = 800;

// 32-bit FNV-1 over the lower-cased (ASCII) name.
std::uint32_t fIdFromString(std::string_view name) noexcept;

struct tVector
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
};
struct tSoundPosition
{
    tVector mPosition;
    tVector mOrientation;
};
struct tListenerPosition
{
    tVector mFront;
    tVector mTop;
    tVector mPosition;
};

// Memory hooks of the program: the engine's pools take their blocks from these, and the hooks
// are called from the engine's threads as well as the caller's.
struct tMemoryHooks
{
    void* (*mAllocate)(std::size_t bytes) = nullptr;
    void (*mFree)(void* block) = nullptr;
};

// An open file of the low-level I/O.
struct tFileDescriptor
{
    std::int64_t mFileSize = 0;
    // The byte offset of the file inside its container (a package), 0 for a loose file.
    std::uint64_t mStartOffset = 0;
    std::uint32_t mDeviceId = 0;
    // The I/O's own handle.
    std::intptr_t mHandle = 0;
    std::uint32_t mCustomParam = 0;
};

// Whether a file is opened by name or by id, and what it is.
struct tFileSystemFlags
{
    std::uint32_t mCompanyId = 0;
    std::uint32_t mCodecId = 0;
    bool mIsLanguageSpecific = false;
};

enum class eOpenMode : std::uint32_t
{
    cRead = 0,
    cWrite = 1,
    cWriteOverwrite = 2,
    cReadWrite = 4,
};

// The program's low-level I/O: resolves names and ids to files, opens them and reads and
// writes them with blocking calls. The engine opens banks only through it. An open may be
// deferred when `synchronous` comes in false (the engine then calls again with it true).
class tLowLevelIo
{
public:
    virtual ~tLowLevelIo() = default;
    virtual tResult fOpen(const std::u16string& fileName, eOpenMode mode, const tFileSystemFlags* flags,
                          bool& synchronous, tFileDescriptor& file) = 0;
    virtual tResult fOpen(std::uint32_t fileId, eOpenMode mode, const tFileSystemFlags* flags,
                          bool& synchronous, tFileDescriptor& file) = 0;
    // Reads `bytes` at `offset` (from the file's start; the I/O adds its start in a package)
    // into the buffer; `done` gets the count (short only at the end).
    virtual tResult fRead(tFileDescriptor& file, void* buffer, std::uint32_t bytes, std::uint64_t offset,
                          std::uint32_t& done) = 0;
    virtual tResult fWrite(tFileDescriptor& file, const void* data, std::uint32_t bytes, std::uint64_t offset,
                           std::uint32_t& done) = 0;
    virtual tResult fClose(tFileDescriptor& file) = 0;
    virtual std::uint32_t fBlockSize(tFileDescriptor& file) = 0;
};

// The language of language-specific files ("English(US)" at start); observers hear changes.
std::u16string fGetCurrentLanguage() noexcept;
tResult fSetCurrentLanguage(const std::u16string& language) noexcept;
using tLanguageObserver = void (*)(void* cookie);
tResult fAddLanguageChangeObserver(tLanguageObserver observer, void* cookie) noexcept;
void fRemoveLanguageChangeObserver(void* cookie) noexcept;

// Stream and device settings; the stand-in keeps them to be read back.
struct tStreamSettings
{
    std::uint32_t mMemorySize = 0;
};
struct tDeviceSettings
{
    std::uint32_t mIoMemorySize = 0;
    std::uint32_t mThreadAffinityMask = 0;
    std::uint32_t mSchedulerFlags = 0;
};
struct tInitSettings
{
    std::uint32_t mDefaultPoolSize = 0;
    float mDefaultPoolRatioThreshold = 0.0f;
    std::uint32_t mCommandQueueSize = 0;
    std::uint32_t mMonitorThreadAffinityMask = 0;
};
struct tPlatformInitSettings
{
    std::uint32_t mLowerEnginePoolSize = 0;
    float mLowerEnginePoolRatioThreshold = 0.0f;
    std::uint32_t mLowerEngineThreadAffinityMask = 0;
    std::uint32_t mBankManagerThreadAffinityMask = 0;
    std::uint32_t mFramesPerRender = 0;
};
struct tMusicSettings
{
    float mStreamingLookAheadRatio = 0.0f;
};

using tMonitorHandler = void (*)(tResult error, const char16_t* message, std::uint32_t level);

// Start-up, in the order the audio system calls them.
void fSetLocalOutput(std::uint32_t level, tMonitorHandler handler) noexcept;
tResult fMemoryInit(std::uint32_t maxPools, const tMemoryHooks& hooks) noexcept;
void fStreamGetDefaultSettings(tStreamSettings& settings) noexcept;
// False when the stream manager cannot be made.
bool fStreamCreate(const tStreamSettings& settings) noexcept;
void fStreamGetDefaultDeviceSettings(tDeviceSettings& settings) noexcept;
tLowLevelIo* fGetFileLocationResolver() noexcept;
void fSetFileLocationResolver(tLowLevelIo* io) noexcept;
// cInvalidDevice on failure.
tDeviceId fCreateDevice(const tDeviceSettings& settings) noexcept;
void fGetDefaultInitSettings(tInitSettings& settings) noexcept;
void fGetDefaultPlatformInitSettings(tPlatformInitSettings& settings) noexcept;
tResult fInit(const tInitSettings& settings, const tPlatformInitSettings& platform) noexcept;
tResult fRegisterCodec(std::uint32_t companyId, std::uint32_t codecId) noexcept;
void fMusicGetDefaultInitSettings(tMusicSettings& settings) noexcept;
tResult fMusicInit(const tMusicSettings& settings) noexcept;
tResult fRegisterPlugin(std::uint32_t type, std::uint32_t companyId, std::uint32_t pluginId) noexcept;

// Stop, in order.
tResult fUnregisterAllGameObj() noexcept;
void fMusicTerm() noexcept;
// Joins the bank thread (pending loads complete with cFail first), drops every bank, voice
// and object, and closes the audio device.
void fTerm() noexcept;
tResult fDestroyDevice(tDeviceId device) noexcept;
void fStreamDestroy() noexcept;
void fMemoryTerm() noexcept;

bool fIsInitialized() noexcept;

// Rendering. Headless by default: each `fRenderAudio` mixes a set number of 48 kHz stereo frames
// (800 unless told otherwise) into an output buffer that tests and the program read. With an
// audio device open (SDL's, or the tests' device) the mix goes by the device's clock instead:
// each render tops the device's queue up to 60 ms by as many frames as the device played since
// the last mix, and for SDL's device a mixer thread does the same every 10 ms (a render only
// wakes it), so that what is heard never depends on the game's frame rate. The mixer thread asks
// for a real-time scheduling class or a nicer value where the system grants it, and starts the
// queue at 120 ms where it does not; a wake that finds the queue nearly dry deepens the queue (up
// to 250 ms) to bridge a hold-off as long from then on.
//
// The mixer never takes the state's lock: voice starts and stops, bank drops, bus gains and the
// places of objects and listeners reach it as queued changes, and media it lets go of are freed
// on the callers' threads. What was queued since the last `fRenderAudio` (the game's frame) is
// handed over by the next one, all of it at once, and the mixer takes it when it next mixes: a
// sound the frame started is never mixed against a listener's place that the same frame then
// moved.
//
// Hands the changes queued since the last render to the mixer, then mixes `frames` stereo frames
// into the output; with 0, what the open device played since the last mix (the platform settings'
// count when no device is open), or with the mixer thread only wakes it.
tResult fRenderAudio(std::uint32_t frames = 0) noexcept;

// Game objects and listeners.
//
// Placed sounds: a play action whose bank gives it an attenuation radius is heard from where
// its object is (`fSetPosition`), through the nearest of the listeners its object's mask names
// (`fSetActiveListeners`, bit i for listener i) that has a place (`fSetListenerPosition`): the
// medium, folded to mono, goes to the left and right by the source's direction and falls off
// with its distance. The frame is the sound engine's, left-handed: the listener's right is
// top x front (front +z and top +y put the right at +x). With x the sine of the source's angle
// off the listener's front-top plane (-1 on the left, +1 on the right, 0 at the listener
// itself) and d its distance, the gains are
//   left = f cos((x + 1) pi / 4), right = f sin((x + 1) pi / 4), f = max(0, 1 - d / radius)
// (a constant-power pan: centred, each side at 1/sqrt 2; a linear fall-off to silence at the
// radius). Front and back sound alike. An object whose mask is 0 is heard by no listener; one
// without a place, or whose mask names no listener with one yet, plays its placed sounds
// unpanned at full level. Sounds without a radius (music, the menus', the HUD's) and the
// global scope's always play as they are. Each mix moves a placed voice's gains from where
// they were to where its object and listener now put them, in a straight line over the mix,
// by at most 1/240 a frame (a jump needs 5 ms at least), so that a moving source or listener
// never clicks; a new voice starts at its gains.
tResult fRegisterGameObj(tGameObjectId object, const char* name, std::uint32_t listenerMask) noexcept;
tResult fUnregisterGameObj(tGameObjectId object) noexcept;
tResult fSetActiveListeners(tGameObjectId object, std::uint32_t listenerMask) noexcept;
tResult fSetPosition(tGameObjectId object, const tSoundPosition& position) noexcept;
tResult fSetListenerPosition(const tListenerPosition& position, std::uint32_t listenerIndex) noexcept;

// Sounds. A post returns the new playing id, cInvalidPlayingId when the event is unknown, the
// object unregistered or the call refused.
tPlayingId fPostEvent(tUniqueId eventId, tGameObjectId object) noexcept;
tPlayingId fPostEvent(const char* eventName, tGameObjectId object) noexcept;
tResult fPostTrigger(tUniqueId triggerId, tGameObjectId object) noexcept;
tResult fSetSwitch(tUniqueId groupId, tUniqueId switchId, tGameObjectId object) noexcept;
tResult fSetState(tUniqueId groupId, tUniqueId stateId) noexcept;
tResult fSetState(const char* group, const char* state) noexcept;
tResult fSetRtpcValue(tUniqueId parameterId, float value, tGameObjectId object) noexcept;
tUniqueId fGetIdFromString(const char* name) noexcept;

// Banks are our own format (see SoundBankFile.hpp): media are WAV files of 16-bit PCM at
// 48 kHz, events hold play and stop actions on media sent to a bus, and game parameters drive
// the gain of a bus (value / 100, clamped to 0..1). Bank files are read only through the
// program's low-level I/O (`tLowLevelIo`), never opened here. They are read and decoded on the
// caller's thread or the bank thread, which the engine starts in `fInit` and joins in `fTerm`;
// bank completions arrive there.
//
// A synchronous load reads the whole bank through the low-level I/O; the bank's id comes from
// its header.
tResult fLoadBank(const std::u16string& path, tBankId& bankId) noexcept;
using tBankCallback = void (*)(tBankId bankId, tResult result, void* cookie);
// Queues the load on the bank thread; the callback runs there.
tResult fLoadBank(const std::u16string& path, tBankCallback callback, void* cookie, tBankId& bankId) noexcept;
tResult fUnloadBank(tBankId bankId) noexcept;
tResult fUnloadBank(tBankId bankId, tBankCallback callback, void* cookie) noexcept;
// Loads a bank from bytes already in memory (the file reader's part of a load).
tResult fLoadBankFromMemory(const void* data, std::size_t size, tBankId& bankId) noexcept;

// Memory pools over the program's hooks.
using tPoolId = std::int32_t;
constexpr tPoolId cInvalidPool = -1;
constexpr std::uint32_t cFixedBlockPool = 0x100;
tPoolId fCreatePool(std::size_t memorySize, std::uint32_t blockSize, std::uint32_t attributes) noexcept;
tResult fCheckPoolId(tPoolId pool) noexcept;
std::uint32_t fGetPoolAttributes(tPoolId pool) noexcept;
std::uint32_t fGetBlockSize(tPoolId pool) noexcept;
void* fGetBlock(tPoolId pool) noexcept;
tResult fReleaseBlock(tPoolId pool, void* block) noexcept;
void* fMalloc(tPoolId pool, std::size_t bytes) noexcept;
tResult fFree(tPoolId pool, void* block) noexcept;
tResult fDestroyPool(tPoolId pool) noexcept;

// The mixed output: interleaved stereo samples, oldest first (at most a minute is kept).
std::vector<std::int16_t> fTakeOutput() noexcept;
// The output the video player sends its movies' sound to: one handle for the process. The mixer
// does not take sound from it yet.
void* fVideoSoundOutput() noexcept;

// Playing the mix on an audio device as well, through SDL2 in builds with it. The program asks
// for it before the engine starts (tests never do, so they stay headless); `fInit` then opens
// the device on the named SDL driver (SDL's choice, or the SDL_AUDIODRIVER variable, when
// empty) and `fTerm` closes it. A device that does not open fails nothing: the mix still
// reaches the output buffer, and `fDeviceOutputError` says why it is not heard. False when
// this build cannot play on a device.
bool fUseDeviceOutput(bool use, const std::string& driver = {}) noexcept;
// The SDL driver the mix plays on now; empty when none.
std::string fDeviceOutputDriver() noexcept;
// Why the device asked for did not open at the last start; empty when it did or none was asked.
std::string fDeviceOutputError() noexcept;
// Voices playing once what was queued is taken (it hands the queued changes over as a render
// does, without mixing).
std::uint32_t fActiveVoiceCount() noexcept;

// What tests read and set. Every call is counted, and the latest 65,536 recorded in order
// (`fCalls`); every call that can fail in the kit can be made to fail (`fInjectFailure`).
namespace Test
{
enum class eCall : std::uint8_t
{
    cSetLocalOutput,
    cMemoryInit,
    cStreamGetDefaultSettings,
    cStreamCreate,
    cStreamGetDefaultDeviceSettings,
    cGetFileLocationResolver,
    cSetFileLocationResolver,
    cCreateDevice,
    cGetDefaultInitSettings,
    cGetDefaultPlatformInitSettings,
    cInit,
    cRegisterCodec,
    cMusicGetDefaultInitSettings,
    cMusicInit,
    cRegisterPlugin,
    cUnregisterAllGameObj,
    cMusicTerm,
    cTerm,
    cDestroyDevice,
    cStreamDestroy,
    cMemoryTerm,
    cRenderAudio,
    cRegisterGameObj,
    cUnregisterGameObj,
    cSetActiveListeners,
    cSetPosition,
    cSetListenerPosition,
    cPostEvent,
    cPostTrigger,
    cSetSwitch,
    cSetState,
    cSetRtpcValue,
    cGetIdFromString,
    cLoadBank,
    cUnloadBank,
    cCreatePool,
    cDestroyPool,
    cAddLanguageChangeObserver,
    cCount
};
const char* fCallName(eCall call) noexcept;

// One recorded call: its kind and up to three arguments as numbers (ids, objects, masks;
// values of game parameters as their float bits).
struct tCall
{
    eCall mCall = eCall::cCount;
    std::uint64_t mA = 0;
    std::uint64_t mB = 0;
    std::uint64_t mC = 0;
};
std::vector<tCall> fCalls() noexcept;
std::uint32_t fCallCount(eCall call) noexcept;
void fClearCalls() noexcept;
// The next `count` calls of this kind fail (a start-up call reports failure, a post returns no
// playing id, a bank load fails).
void fInjectFailure(eCall call, std::uint32_t count) noexcept;
// From the next `fInit` on, the mix plays on a test device in place of SDL's: a device whose
// clock moves only by `fAdvanceTestDevice` (frames it plays, from its queue while that lasts
// and silence after), so that a test hears what a player would at any frame rate.
void fUseTestDevice(bool use) noexcept;
void fAdvanceTestDevice(std::uint32_t frames) noexcept;
// What the test device played since the last take (interleaved stereo, oldest first).
std::vector<std::int16_t> fTakeTestDevicePlayed() noexcept;
// While held, the bank thread takes no queued load or unload (so a test can catch a bank
// between its request and its completion).
void fHoldBankThread(bool hold) noexcept;
// The mixer thread's next wait lasts `stall` (from now), as when the machine keeps the thread
// from running: the device plays its queue down meanwhile.
void fStallMixer(std::chrono::milliseconds stall) noexcept;
// How many frames a mix for the device leaves waiting in its queue.
std::uint32_t fDeviceQueueFrames() noexcept;
// Whether the mixer thread runs at a raised priority (a real-time class or a nicer value); the
// device's queue starts at 60 ms then, at 120 ms when the system refused it.
bool fMixerRaised() noexcept;
// Pages the mixer thread had faulted in (minor and major faults) by the end of its latest mix:
// a mix that touches memory it never touched before waits for the process's memory lock.
std::uint64_t fMixerPageFaults() noexcept;
// Puts everything back as at program start (terminating first when started).
void fReset() noexcept;

// State as it was last set.
bool fIsRegistered(tGameObjectId object) noexcept;
std::string fGameObjectName(tGameObjectId object) noexcept;
std::uint32_t fActiveListeners(tGameObjectId object) noexcept;
bool fPosition(tGameObjectId object, tSoundPosition& position) noexcept;
bool fListenerPosition(std::uint32_t listenerIndex, tListenerPosition& position) noexcept;
// The value of a game parameter on an object (cGlobalGameObject for the global value); false
// when never set there.
bool fRtpcValue(tUniqueId parameterId, tGameObjectId object, float& value) noexcept;
tUniqueId fState(tUniqueId groupId) noexcept;
tUniqueId fSwitch(tUniqueId groupId, tGameObjectId object) noexcept;
std::uint32_t fTriggerCount(tUniqueId triggerId) noexcept;
bool fIsBankLoaded(tBankId bankId) noexcept;
// The gain (0..1) a bus mixes at now.
float fBusGain(tUniqueId busId) noexcept;
// Blocks allocated from pools and not yet freed.
std::uint32_t fLiveBlocks() noexcept;
} // namespace Test
} // namespace Platform::Sound
