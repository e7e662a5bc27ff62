#pragma once

// The audio device the mix plays on besides the output buffer: SDL2's audio output in builds
// with SDL2, or a device of the tests whose clock the test moves. The sound engine opens it in
// `fInit` and closes it in `fTerm`. A device plays from a queue of mixed frames and counts the
// frames it has taken: the engine mixes by that count, never by the game's frame rate. Used
// only by the sound engine (SoundEngine.cpp and its mixer).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Sound::Device
{
// Whether this build can play on SDL's audio at all.
bool fBuilt() noexcept;
// Opens 48 kHz 16-bit stereo output on the named SDL driver (SDL's own choice when empty),
// playing at once (silence until frames come). On success `opened` names the driver; on
// failure `error` says why.
bool fOpen(const std::string& driver, std::string& opened, std::string& error) noexcept;
// Opens the test device: it plays only when `fAdvanceTest` says, and keeps what it played.
void fOpenTest() noexcept;
bool fIsOpen() noexcept;
// Whether the open device plays by a clock of its own (SDL's), so that the engine must keep
// its queue filled between the game's frames.
bool fHasOwnClock() noexcept;
// Frames the device has taken from its queue since it opened (silence it played while the
// queue was dry not counted).
std::uint64_t fPlayedFrames() noexcept;
// Queues interleaved stereo samples behind those waiting.
void fQueue(const std::int16_t* samples, std::size_t count) noexcept;
void fClose() noexcept;

// The test device's clock: it plays `frames` frames, from its queue while that lasts and
// silence after.
void fAdvanceTest(std::uint32_t frames) noexcept;
// What the test device has played (interleaved stereo, oldest first) since the last take.
std::vector<std::int16_t> fTakeTestPlayed() noexcept;
} // namespace Platform::Sound::Device
