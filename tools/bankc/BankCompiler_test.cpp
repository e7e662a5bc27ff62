/*
 * Compiles small bank sources held in string literals and checks the outcome through the engine's
 * own readers. The first test reads the compiled image back with fReadBankFile and decodes its
 * tone with fDecodeWav, so compiler and reader are tested against each other. The second runs a
 * table of faulty sources and checks that each one fails with a message naming its line.
 */
#include "bankc/BankCompiler.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
namespace Sound = Platform::Sound;

TEST(BankCompiler, CompilesTonesEventsAndParameters)
{
    std::vector<u8> image;
    std::string error;
    // A failure here ends the test and prints the compiler's message, because the checks below
    // index into a filled bank.
    ASSERT_TRUE(fCompileBankSource("x.sbk",
                                   "bank 7 # the id\n"
                                   "tone 1 12000 0.001 1000\n"
                                   "event 0xAEC363DF play 1 4 loop\n"
                                   "event 0xAEC363DF stop 2\n"
                                   "event Play_Shot play 1 2 radius 60\n"
                                   "event Play_Hum play 1 2 radius 12.5 loop\n"
                                   "parameter UI_VOLUME_CONTROL_SFX 4\n",
                                   image, error))
        << error;
    Sound::tBankFile bank;
    ASSERT_TRUE(Sound::fReadBankFile(image.data(), image.size(), bank, error)) << error;
    EXPECT_EQ(bank.mBankId, 7u);
    // Four event statements give three events: the two for 0xAEC363DF become two actions of one
    // event, in source order.
    ASSERT_EQ(bank.mEvents.size(), 3u);
    EXPECT_EQ(bank.mEvents[0].mId, 0xAEC363DFu);
    ASSERT_EQ(bank.mEvents[0].mActions.size(), 2u);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mFlags, Sound::cActionLoop);
    EXPECT_EQ(bank.mEvents[0].mActions[0].mRadius, 0.0f) << "music has no place";
    EXPECT_EQ(bank.mEvents[0].mActions[1].mKind, Sound::cActionStop);
    // The source spells it Play_Shot, so this also checks that the id does not depend on letter
    // case.
    EXPECT_EQ(bank.mEvents[1].mId, Sound::fIdFromString("play_shot"));
    EXPECT_EQ(bank.mEvents[1].mActions[0].mRadius, 60.0f);
    EXPECT_EQ(bank.mEvents[1].mActions[0].mFlags, 0u);
    EXPECT_EQ(bank.mEvents[2].mActions[0].mRadius, 12.5f);
    EXPECT_EQ(bank.mEvents[2].mActions[0].mFlags, Sound::cActionLoop);
    EXPECT_EQ(bank.mParameters[0].mParameterId, Sound::fIdFromString("ui_volume_control_sfx"));
    // 48 frames of a 12 kHz sine: every fourth sample peaks, the ones between are 0.
    std::vector<std::int16_t> stereo;
    ASSERT_TRUE(Sound::fDecodeWav(bank.mMedia[0].mBytes.data(), bank.mMedia[0].mBytes.size(), stereo, error));
    // 0.001 s at 48 kHz is 48 frames, and the mono tone decodes to two channels, so 96 values;
    // even indexes are the first channel.
    ASSERT_EQ(stereo.size(), 96u);
    EXPECT_EQ(stereo[0], 0);
    EXPECT_EQ(stereo[2], 1000);
    EXPECT_EQ(stereo[4], 0);
    EXPECT_EQ(stereo[6], -1000);
}

TEST(BankCompiler, RefusesBadStatementsWithTheirLine)
{
    // Each source holds one fault. The leading newline in the second case shows that blank lines
    // are counted, and the twenty-digit bank id is too large even for 64 bits.
    const struct
    {
        const char* mSource;
        const char* mLine;
    } cases[] = {
        {"bank\n", "line 1"},
        {"\nfrobnicate 1\n", "line 2"},
        {"tone 1 440 61 100\n", "line 1"},
        {"event X jump 1\n", "line 1"},
        {"event X play 1 2 sometimes\n", "line 1"},
        {"wav 1 missing.wav\n", "line 1"},
        {"bank 99999999999999999999\n", "line 1"},
        {"event X play 1 2 radius\n", "line 1"},
        {"event X play 1 2 radius 0\n", "line 1"},
        {"event X play 1 2 radius -3\n", "line 1"},
        {"event X play 1 2 radius nan\n", "line 1"},
        {"event X play 1 2 radius 1e9\n", "line 1"},
        {"event X play 1 2 radius 5 radius 6\n", "line 1"},
        {"event X play 1 2 loop loop\n", "line 1"},
    };
    for (const auto& entry : cases)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(fCompileBankSource("/nonexistent/x.sbk", entry.mSource, image, error)) << entry.mSource;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the line.
        EXPECT_EQ(error.rfind(entry.mLine, 0), 0u) << error;
    }
}
} // namespace
} // namespace Ekr::Tools
