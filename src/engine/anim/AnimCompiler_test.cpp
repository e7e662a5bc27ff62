// The animation compiler's source forms: what it refuses, with the line of the fault, and
// where its output goes.

#include "animc/AnimCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
TEST(AnimCompiler, FaultySourcesNameTheirLine)
{
    struct tCase
    {
        const char* mSource;
        const char* mError;
    };
    const tCase cases[] = {
        {"", "1: the source starts with 'skeleton', 'pack', 'motionmap', 'animap' or 'effect' alone on its line"},
        {"# rig\n\nskeleton\nbone a b\n", "4: the parent 'b' is not listed before"},
        {"skeleton\nbone a - pos 1 2\n", "2: a number is missing"},
        {"skeleton\nbone a - turn 1\n", "2: 'turn' is no part of a transform"},
        {"skeleton\nbone a -\nmap x.sklml 1\nbone 3 a\n", "4: source bone 3 is beyond the map's count"},
        {"skeleton\nbone a -\nmap x.sklml 1\nbone 0 b\n", "4: the skeleton has no bone 'b'"},
        {"pack\nanim a\n", "2: an animation needs its length"},
        {"pack\npos 0 0 0 0\n", "2: a key belongs to a 'bone' or 'root' channel"},
        {"pack\nanim a length 1\nbone 0\npos 5 0 0 0\npos 2 0 0 0\n",
         "3: the keys of each kind must sit on frames rising from 0"},
        {"pack\nanim a length 1\nroot\nrot 0 0 0 1\n", "4: 'rot' takes a frame and 4 numbers"},
        {"pack\nanim a length x\n", "2: 'x' is no number"},
        {"pack\nanim a length 1\nevent 0.5\n", "3: 'event TIME TYPE [TAG]' belongs to an animation"},
    };
    for (const tCase& c : cases)
    {
        // Fresh for each case, so an error left by one source cannot satisfy the next.
        std::vector<u8> image;
        std::string error;
        EXPECT_FALSE(fCompileAnimSource(c.mSource, image, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
    }
}

TEST(AnimCompiler, OutputsTakeTheCompiledExtension)
{
    EXPECT_EQ(fDefaultOutputPath(cAnimSourceKinds, "units/soldier.sklml"), "units/soldier.sklb");
    EXPECT_EQ(fDefaultOutputPath(cAnimSourceKinds, "units/soldier.anipk"), "units/soldier.anib");
    // An extension outside the source kinds gives an empty path instead of a guessed one.
    EXPECT_EQ(fDefaultOutputPath(cAnimSourceKinds, "units/soldier.txt"), "") << "named with -o only";
}
} // namespace
} // namespace Ekr::Tools
