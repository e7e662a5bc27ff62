#pragma once

// What the game's tests hear: the samples SDL's disk driver wrote as the sound device played
// them (16-bit stereo at 48 kHz), how far the device has played, and the amplitude of a tone in
// a window of them.

#include "support/TestTime.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace GameTests
{
// One channel of the device's file (0 left, 1 right); empty without one.
inline std::vector<std::int16_t> fPlayedChannel(const std::filesystem::path& played, std::size_t channel)
{
    std::ifstream in(played, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 4);
    for (std::size_t at = 0; at < samples.size(); ++at)
    {
        std::memcpy(&samples[at], bytes.data() + 4 * at + 2 * channel, 2);
    }
    return samples;
}

inline std::vector<std::int16_t> fPlayedLeftChannel(const std::filesystem::path& played)
{
    return fPlayedChannel(played, 0);
}

// The stereo frames the device has played so far (its file grows as it plays); 0 before its file.
inline std::size_t fPlayedFrames(const std::filesystem::path& played)
{
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(played, error);
    return error ? 0 : std::size_t(bytes / 4);
}

// Waits until the device has played `frames` more than it has now, by its own clock, whatever the
// game's frames do; false when it had not by the test's deadline.
inline bool fWaitUntilPlayed(const std::filesystem::path& played, std::size_t frames)
{
    const auto deadline = TestSupport::fTestDeadline();
    const std::size_t until = fPlayedFrames(played) + frames;
    while (fPlayedFrames(played) < until)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The amplitude of the frequency in the window of the samples: 2 |X(f)| / n of the window's
// discrete Fourier sum, the amplitude of a sine of f that fills the window.
inline double fToneAmplitude(const std::vector<std::int16_t>& samples, std::size_t at, std::size_t n,
                             double hz)
{
    constexpr double cPi = 3.14159265358979323846;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        const double phase = 2.0 * cPi * hz * double(k) / 48000.0;
        re += samples[at + k] * std::cos(phase);
        im += samples[at + k] * std::sin(phase);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(n);
}
} // namespace GameTests
