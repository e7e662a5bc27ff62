#include "platform/sound/SoundDevice.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace Platform::Sound
{
namespace
{
// Standard error, as the program's terminal would show it, while `run` runs.
template <typename tRun>
std::string fStandardErrorOf(tRun run)
{
    std::fflush(stderr);
    std::FILE* const capture = std::tmpfile();
    const int saved = ::dup(2);
    if (capture == nullptr || saved < 0 || ::dup2(::fileno(capture), 2) < 0)
    {
        ADD_FAILURE() << "standard error cannot be captured";
        run();
        return {};
    }
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    char buffer[512];
    for (std::size_t read = 0; (read = std::fread(buffer, 1, sizeof(buffer), capture)) != 0;)
    {
        text.append(buffer, read);
    }
    std::fclose(capture);
    return text;
}
} // namespace

// Where there is no sound card, SDL's alsa driver opens nothing: the ALSA library's own lines
// stay off the terminal, and the error says why the device is missing.
TEST(SoundDevice, AlsaWithoutACardKeepsItsLinesOffStandardError)
{
    if (!Device::fBuilt())
    {
        GTEST_SKIP() << "built without SDL2";
    }
    std::string opened;
    std::string error;
    bool opens = false;
    const std::string printed = fStandardErrorOf([&] { opens = Device::fOpen("alsa", opened, error); });
    if (opens)
    {
        Device::fClose();
        GTEST_SKIP() << "this machine has a sound device";
    }
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_FALSE(error.empty());
}
} // namespace Platform::Sound
