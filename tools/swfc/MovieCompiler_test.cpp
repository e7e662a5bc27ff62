#include "swfc/MovieCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
using namespace Platform::Flash;

constexpr const char* cSource = R"(# The data store's side of a movie
movie tEndGameRoot
rate 24
frames 3 loop
number dataStorePtr.intResult
text dataStorePtr.stringResult "none yet"
wide title u"Résultat"
bool shown true
array dataStorePtr.tempArgumentPins 16
object dataStorePtr.inner
function tDataStore.fSetArgumentPinToPtr
  set dataStorePtr.tempArgumentPins[$0] $2
end
frame 2
  call Log.fLogWarning "a \"quoted\" text" -1.5 false $* @dataStorePtr.intResult
end
)";

TEST(MovieCompiler, TheTextFormBecomesTheMovie)
{
    tMovieDesc movie;
    std::string error;
    ASSERT_TRUE(fParseMovieSource(cSource, movie, error)) << error;
    EXPECT_EQ(movie.mRoot, "tEndGameRoot");
    EXPECT_EQ(movie.mFrameRate, 24.0f);
    EXPECT_EQ(movie.mFrameCount, 3u);
    EXPECT_TRUE(movie.mLoop);
    ASSERT_EQ(movie.mVariables.size(), 6u);
    EXPECT_EQ(movie.mVariables[1].mText, "none yet");
    EXPECT_EQ(movie.mVariables[2].mWide, u"R\u00e9sultat");
    EXPECT_TRUE(movie.mVariables[3].mBool);
    EXPECT_EQ(movie.mVariables[4].mLength, 16u);
    ASSERT_EQ(movie.mFunctions.size(), 1u);
    ASSERT_EQ(movie.mFunctions[0].mActions.size(), 1u);
    EXPECT_EQ(movie.mFunctions[0].mActions[0].mOp, eActionOp::cSet);
    EXPECT_EQ(movie.mFunctions[0].mActions[0].mValues[0].mArgument, 2u);
    ASSERT_EQ(movie.mFrames.size(), 1u);
    EXPECT_EQ(movie.mFrames[0].mFrame, 2u);
    const std::vector<tMovieValue>& values = movie.mFrames[0].mActions[0].mValues;
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].mText, "a \"quoted\" text");
    EXPECT_EQ(values[1].mNumber, -1.5);
    EXPECT_EQ(values[2].mKind, eValueKind::cBool);
    EXPECT_EQ(values[3].mKind, eValueKind::cAllArguments);
    EXPECT_EQ(values[4].mKind, eValueKind::cVariable);
    EXPECT_EQ(values[4].mText, "dataStorePtr.intResult");

    std::vector<u8> bytes;
    ASSERT_TRUE(fCompileMovieBytes(cSource, bytes, error)) << error;
    tMovieLayout layout;
    EXPECT_TRUE(fCheckMovie(bytes.data(), bytes.size(), layout, &error)) << error;
    EXPECT_EQ(layout.mRoot, "tEndGameRoot");
    std::vector<u8> image;
    ASSERT_TRUE(fCompileMovieSource(cSource, image, error)) << error;
    EXPECT_GT(image.size(), bytes.size()) << "the movie inside a Flash movie file";
}

TEST(MovieCompiler, FaultsNameTheirLine)
{
    struct tCase
    {
        const char* mSource;
        const char* mError;
    };
    const tCase cases[] = {
        {"rate 0", "1: the rate is no number above 0 and up to 1000"},
        {"frames 0", "1: the frame count is no whole number from 1 to 1000000"},
        {"\nnumber a..b", "2: an unknown directive or a malformed path: number"},
        {"number a 1\nnumber a.b", "2: the variable a.b clashes with a"},
        {"number a\nnumber a", "2: the variable a clashes with a"},
        {"array a", "1: a array variable's value is malformed"},
        {"text a \"open", "1: a text is not closed"},
        {"text a \"\\q\"", "1: an unknown escape \\q"},
        {"function f\n call", "2: an action is call NAME VALUE... or set PATH VALUE"},
        {"function f\n set a $*\nend", "2: a malformed value: $*"},
        {"function f\n call g $64\nend", "2: a malformed value: $64"},
        {"function f\n call g", "2: the last function or frame has no end"},
        {"frames 2\nframe 3\nend", "frame 3 lies past the movie's 2 frames"},
        {"colour red", "1: an unknown directive: colour"},
    };
    for (const tCase& c : cases)
    {
        tMovieDesc movie;
        std::string error;
        EXPECT_FALSE(fParseMovieSource(c.mSource, movie, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
    }
}
} // namespace
} // namespace Ekr::Tools
