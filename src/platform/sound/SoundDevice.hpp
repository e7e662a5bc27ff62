#pragma once

// The audio device the mix plays on besides the output buffer: SDL2's audio output, in builds
// with SDL2. The sound engine opens it in `fInit` when the program asked for it and closes it
// in `fTerm`; each render queues its frames there. Used only by SoundEngine.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform::Sound::Device
{
// Whether this build can play on a device at all.
bool fBuilt() noexcept;
// Opens 48 kHz 16-bit stereo output on the named SDL driver (SDL's own choice when empty).
// On success `opened` names the driver; on failure `error` says why.
bool fOpen(const std::string& driver, std::string& opened, std::string& error) noexcept;
// Queues interleaved stereo samples. The device plays once a twentieth of a second waits (again
// after it ran dry); samples are dropped while more than a quarter of a second waits, so that a
// game running ahead of the device never builds up delay.
void fQueue(const std::int16_t* samples, std::size_t count) noexcept;
void fClose() noexcept;
} // namespace Platform::Sound::Device
