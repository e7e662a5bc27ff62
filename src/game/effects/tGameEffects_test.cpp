/*
 * Compiles a small animation pack from text and loads it before, during and after listening, to
 * check which effect names are collected and when.
 */
#include "game/effects/tGameEffects.hpp"

#include "animc/AnimCompiler.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(GameEffects, LoadedPacksNameTheEffectsTheirEventsPlay)
{
    // Type 1 is the effect events' type; type 9 events are something else.
    const char* const source = "pack\n"
                               "anim fire length 1\n"
                               "event 0.1 1 muzzle_flash\n"
                               "event 0.2 9 footstep\n"
                               "event 0.3 1 shell_eject\n"
                               "anim reload length 1\n"
                               "event 0.5 1 muzzle_flash\n"
                               "event 0.6 1\n";
    std::vector<Ekr::u8> bytes;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileAnimSource(source, bytes, error)) << error;
    // Each call builds an image from the same bytes, loads it and unloads it again, so the names
    // checked afterwards have outlived their pack.
    const auto load = [&bytes]
    {
        Ekr::lip::OwnedImage image(bytes);
        Ekr::tPinList pins;
        EXPECT_EQ(Ekr::fLoadInPlaceFile(image.fData(), image.fSize(), Ekr::lip::cAnimPackFileType, pins),
                  Ekr::lip::tLoadResult::cOk);
        Ekr::fUnloadInPlaceFile(*reinterpret_cast<Ekr::lip::tLoadInPlaceFileBase*>(image.fData()), pins);
    };

    tGameEffects effects(1);
    load();
    EXPECT_EQ(effects.fEffectNames().fCount(), 0u) << "not started";
    effects.fStart();
    effects.fStart(); // connected once
    load();
    // Five events give two names: muzzle_flash occurs twice but is filed once, footstep has type
    // 9, and the last event has no tag.
    ASSERT_EQ(effects.fEffectNames().fCount(), 2u);
    EXPECT_EQ(effects.fEffectNames()[0], Ekr::tStringPtr("muzzle_flash"));
    EXPECT_EQ(effects.fEffectNames()[1], Ekr::tStringPtr("shell_eject"));
    effects.fStop();
    load();
    // Stopping ends the listening but keeps the names already filed.
    EXPECT_EQ(effects.fEffectNames().fCount(), 2u);
}
} // namespace
} // namespace Gav
