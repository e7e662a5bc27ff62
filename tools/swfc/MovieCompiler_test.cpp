/*
 * Compiles small movie sources and compares the outcome with exact expectations. The first test
 * parses one source that mixes variables, functions, frame actions and display objects, then runs
 * the same text through the byte and image steps, so a fault in parsing stops it before anything
 * later is looked at. The second feeds short broken sources to the parser and compares the whole
 * message, so the line, the column and the wording are all part of what the parser has to keep.
 */
#include "swfc/MovieCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Tools
{
namespace
{
using namespace Platform::Flash;

// The order of the directives matters: the checks below reach variables, functions and display
// objects by index, in the order they are declared here. Adding a clip before "menu", for example,
// would shift each object index and also the parent index that "back" is expected to hold.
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
stage 640 360
clip menu w=300 h=200 length=2 loop cut
rect back parent=menu w=300 h=200 fill=#102030 outline=#ffffff80 width=2 radius=6
button play parent=menu x=20 y=30 w=100 h=40 up=#333333 over=#444444 down=#555555 key=back do
  hide menu
  call tFrontEnd.fPlay 1
end
textfield money font=Font_Simple_Med size=18 colour=#ffcc00 align=right text="0 $" var=hud.money
textfield seconds font=Font_Simple_Med size=18 decimals=2 var=results.seconds
textfield caption font=Font_Simple_Med size=18 translate wrap text="Hud_Money"
clip dot3 w=8 h=8
function tInGameRoot.fSetPosition
  setprop dot[$0].x $1
  goto dot[3] 2
  focus menu.play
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
    // The six are intResult, stringResult, title, shown, tempArgumentPins and inner, at indices 0
    // to 5. The array counts as one variable whose length is 16, not as sixteen.
    ASSERT_EQ(movie.mVariables.size(), 6u);
    EXPECT_EQ(movie.mVariables[1].mText, "none yet");
    EXPECT_EQ(movie.mVariables[2].mWide, u"R\u00e9sultat");
    EXPECT_TRUE(movie.mVariables[3].mBool);
    EXPECT_EQ(movie.mVariables[4].mLength, 16u);
    ASSERT_EQ(movie.mFunctions.size(), 2u);
    ASSERT_EQ(movie.mFunctions[0].mActions.size(), 1u);
    EXPECT_EQ(movie.mFunctions[0].mActions[0].mOp, eActionOp::cSet);
    // The values of a set hold what is assigned, here $2. The $0 inside the brackets belongs to
    // the target path and takes no place in the list.
    EXPECT_EQ(movie.mFunctions[0].mActions[0].mValues[0].mArgument, 2u);
    ASSERT_EQ(movie.mFrames.size(), 1u);
    EXPECT_EQ(movie.mFrames[0].mFrame, 2u);
    const std::vector<tMovieValue>& values = movie.mFrames[0].mActions[0].mValues;
    // The function's name is no value, so the five are the quoted text, -1.5, false, $* and the @
    // path. $* stays a single value of its own kind and is not expanded by the parser.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].mText, "a \"quoted\" text");
    EXPECT_EQ(values[1].mNumber, -1.5);
    EXPECT_EQ(values[2].mKind, eValueKind::cBool);
    EXPECT_EQ(values[3].mKind, eValueKind::cAllArguments);
    EXPECT_EQ(values[4].mKind, eValueKind::cVariable);
    EXPECT_EQ(values[4].mText, "dataStorePtr.intResult");

    EXPECT_EQ(movie.mStageWidth, 640.0f);
    ASSERT_EQ(movie.mObjects.size(), 7u);
    const tDisplayObject& menu = movie.mObjects[0];
    EXPECT_EQ(menu.mKind, eDisplayKind::cClip);
    EXPECT_TRUE(menu.mLoop && menu.mCut);
    EXPECT_EQ(menu.mFrameCount, 2u);
    const tDisplayObject& back = movie.mObjects[1];
    // A parent is kept as an index into mObjects: "menu" is the first object declared, hence 0.
    EXPECT_EQ(back.mParent, 0u);
    EXPECT_EQ(back.mFill, 0xFF302010u) << "#102030 opaque, red in the low byte";
    // With eight digits the last two are the opacity: #ffffff80 puts 0x80 in the top byte. Six
    // digits leave it at 0xFF, as for the fill above.
    EXPECT_EQ(back.mOutline, 0x80FFFFFFu);
    EXPECT_EQ(back.mRadius, 6.0f);
    const tDisplayObject& play = movie.mObjects[2];
    EXPECT_EQ(play.mDown, 0xFF555555u);
    EXPECT_EQ(play.mKey, 32u) << "the back key as Escape and a gamepad's Back reach a movie";
    EXPECT_EQ(movie.mObjects[6].mKey, 0u);
    // The block after "do" runs to its own "end", so both actions belong to the button and none to
    // the text field that follows.
    ASSERT_EQ(play.mActions.size(), 2u);
    EXPECT_EQ(play.mActions[0].mOp, eActionOp::cHide);
    EXPECT_EQ(play.mActions[1].mTarget, "tFrontEnd.fPlay");
    const tDisplayObject& money = movie.mObjects[3];
    EXPECT_EQ(money.mResource, "Font_Simple_Med");
    EXPECT_EQ(money.mAlign, eTextAlign::cRight);
    EXPECT_EQ(money.mText, "0 $");
    EXPECT_EQ(money.mVariable, "hud.money");
    EXPECT_EQ(money.mDecimals, -1) << "a number as it is";
    EXPECT_FALSE(money.mTranslate);
    EXPECT_EQ(movie.mObjects[4].mDecimals, 2);
    EXPECT_TRUE(movie.mObjects[5].mTranslate && movie.mObjects[5].mWrap);
    // A display path of an action may index a row of objects, by a call's argument or a number.
    ASSERT_EQ(movie.mFunctions[1].mActions.size(), 3u);
    // The index stays in the target as text, whether it is an argument or a number, so "dot[3]" is
    // not turned into the name "dot3" while parsing.
    EXPECT_EQ(movie.mFunctions[1].mActions[0].mTarget, "dot[$0].x");
    EXPECT_EQ(movie.mFunctions[1].mActions[1].mTarget, "dot[3]");
    EXPECT_EQ(movie.mFunctions[1].mActions[2].mOp, eActionOp::cFocus);
    EXPECT_EQ(movie.mFunctions[1].mActions[2].mTarget, "menu.play");

    // The compile functions take the source text and not the parsed movie, so this goes through
    // the whole path again. The check then reads the root's name back out of the bytes.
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
    // One broken source and the full message expected for it. Lines and columns both count from 1,
    // and blank lines and leading blanks count too: in "\nnumber a..b" the path stands at 2:8.
    struct tCase
    {
        const char* mSource;
        const char* mError;
    };
    // A fault in a key or value is placed at that key or value, while something lacking from a
    // whole directive, such as a bitmap's texture, is placed at the directive's start. A missing
    // "end" is placed at the start of the last line.
    const tCase cases[] = {
        {"rate 0", "1:6: the rate is no number above 0 and up to 1000"},
        {"frames 0", "1:8: the frame count is no whole number from 1 to 1000000"},
        {"\nnumber a..b", "2:8: an unknown directive or a malformed path: number"},
        {"number a 1\nnumber a.b", "2:8: the variable a.b clashes with a"},
        {"number a\nnumber a", "2:8: the variable a clashes with a"},
        {"array a", "1:7: a array variable's value is malformed"},
        {"text a \"open", "1:8: a text is not closed"},
        {"text a \"\\q\"", "1:9: an unknown escape \\q"},
        {"function f\n call",
         "2:2: an action is call, set, add, show, hide, goto, play, stop, setprop or focus"},
        {"function f\n set a $*\nend", "2:8: a malformed value: $*"},
        {"function f\n call g $64\nend", "2:9: a malformed value: $64"},
        {"function f\n call g", "2:1: the last function or frame has no end"},
        {"frames 2\nframe 3\nend", "2:7: frame 3 lies past the movie's 2 frames"},
        {"colour red", "1:1: an unknown directive: colour"},
        // Display objects and their actions.
        {"rect box w=10 fill=#ff00zz", "1:15: a malformed value for fill: #ff00zz"},
        {"rect box alpha=2", "1:10: a malformed value for alpha: 2"},
        {"rect a.b", "1:6: a display object needs a plain name"},
        {"rect box parent=menu", "1:1: no earlier display object menu"},
        {"rect box\nrect box", "2:6: a second display object box"},
        {"bitmap pic w=4", "1:1: a bitmap needs texture=NAME"},
        {"rect box texture=x", "1:10: an unknown key for a rect: texture"},
        {"textfield t text= 4", "1:13: a malformed value for text: "},
        {"button b w=4 do\n goto b\nend", "2:7: a malformed goto action"},
        {"function f\n setprop box.colour 1\nend", "2:10: no property of a display object: box.colour"},
        {"function f\n add a[ 1\nend", "2:6: a malformed path to add: a["},
        {"stage 0 720", "1:7: the stage is no width and height from 1 to 16384"},
        {"textfield t decimals=7", "1:13: a malformed value for decimals: 7"},
        {"rect r decimals=2", "1:8: an unknown key for a rect: decimals"},
        {"function f\n setprop box.x[$0] 1\nend", "2:10: a malformed setprop action"},
        {"function f\n show box[x]\nend", "2:7: a malformed show action"},
        {"button b w=4 key=enter do\nend", "1:14: a malformed value for key: enter"},
        {"rect r key=back", "1:8: an unknown key for a rect: key"},
        {"function f\n focus b 1\nend", "2:8: a malformed focus action"},
    };
    for (const tCase& c : cases)
    {
        // A fresh movie and message for each case keep one source's declarations from clashing
        // with the next one's.
        tMovieDesc movie;
        std::string error;
        // Expectations that do not stop the test let the remaining cases run after a mismatch, and
        // the printed source tells which case it was.
        EXPECT_FALSE(fParseMovieSource(c.mSource, movie, error)) << c.mSource;
        EXPECT_EQ(error, c.mError) << c.mSource;
    }
}
} // namespace
} // namespace Ekr::Tools
