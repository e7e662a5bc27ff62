/*
 * Compiles the text of a movie source into the bytes of a movie, and on request wraps those bytes
 * in a resource image. The text is first cut into lines of tokens, and a parser then takes the
 * lines in order and fills one movie description. The description is written out as bytes, which
 * go through the movie checker before they count as a success. Each step returns false on failure
 * and leaves a message in the caller's error string, so the first fault ends the compilation. One
 * pointer in the parser decides whether a line is a directive or an action of the block that is
 * open.
 */
#include "swfc/MovieCompiler.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Ekr::Tools
{
using namespace Platform::Flash;

// The limits and defaults in this text are written out by hand, as are those in several error
// messages below. A change to a constant such as cMaxFrameRate or cMaxDecimals, or to a key in
// fObject, has to be repeated here.
const char* const cMovieSourceHelp =
    "A movie source (.swfml, compiled to .swfb) is one directive per line; '#' starts a comment\n"
    "outside quotes. Texts are in double quotes (\\\" \\\\ \\n escapes), UTF-16 texts as u\"...\".\n"
    "  movie ROOT                 the movie's root object\n"
    "  rate FPS                   frames a second (default 30, at most 1000)\n"
    "  frames COUNT [loop]        the timeline's length (default 1), looping or stopping on the last\n"
    "  number PATH [VALUE]        a variable: a number (default 0),\n"
    "  bool PATH [true|false]     a boolean (default false),\n"
    "  text PATH [\"TEXT\"]         a text (default empty),\n"
    "  wide PATH [u\"TEXT\"]        a UTF-16 text,\n"
    "  array PATH LENGTH          an array of LENGTH undefined elements,\n"
    "  object PATH                an object; the objects on a path are made as needed\n"
    "  function PATH ... end      a function native code calls by its path, with its actions\n"
    "  frame N ... end            actions run when frame N (from 1) plays\n"
    "  stage W H                  the stage's size (default 1280 720), fitted to the display\n"
    "Display objects, drawn in order (later on top), each KIND NAME key=value...:\n"
    "  rect, line, bitmap, textfield, button (ending in \"do\": click actions up to \"end\"), clip\n"
    "  keys: parent=PATH (an earlier object), x= y= scalex= scaley= rotation= (degrees) alpha=,\n"
    "  hidden, multiply=R,G,B,A add=R,G,B,A, frames=FIRST-LAST (of the parent clip), w= h= (a\n"
    "  line's end), fill=/colour=/up=#RRGGBB[AA], outline=, width=, radius=, over=, down=,\n"
    "  texture=NAME, font=NAME size= align=left|centre|right wrap text=\"...\" var=PATH decimals=N\n"
    "  (a variable's number shown with N decimals, 0 to 6, rounded), translate (the text is a\n"
    "  string id, shown in the player's language),\n"
    "  length=FRAMES loop cut (a clip's timeline; cut: its children are cut to its box),\n"
    "  key=back (a button the back key, Escape or a gamepad's Back, clicks while it shows)\n"
    "Actions:\n"
    "  call NAME VALUE...         calls the native function NAME with the values\n"
    "  set PATH VALUE             sets a variable; PATH may index an array: a[3], a[$0]\n"
    "  add PATH VALUE             adds a number to a variable (one without a number takes it)\n"
    "  show PATH, hide PATH       shows or hides a display object; a component of a display path\n"
    "                             may end in [N] or [$N], its name then followed by that number's\n"
    "                             digits (\"dot[$0]\" with argument 0 at 3 names \"dot3\")\n"
    "  goto PATH FRAME, play PATH, stop PATH   a clip's timeline\n"
    "  focus PATH                 a button takes the focus (Enter presses it) and shows it lit\n"
    "  setprop PATH.PROPERTY VALUE  x, y, scaleX, scaleY, rotation, alpha, visible, text or\n"
    "                             texture (a bitmap's texture by name, none for an empty one)\n"
    "Values: numbers, true, false, \"text\", u\"text\", $N (argument N of the function's call),\n"
    "$* (all of its arguments) and @PATH (a variable's value). An object a request answers reaches\n"
    "the movie as a handle that lasts until the next UI tick (a global instance's lasts until it is\n"
    "withdrawn): a movie asks again rather than keeping it.\n";

const char* const cDataStoreMovieSource = R"(
text dataStorePtr.stringResult
number dataStorePtr.intResult
number dataStorePtr.floatResult
number dataStorePtr.instanceResultPtrHi
number dataStorePtr.instanceResultPtrLo
number dataStorePtr.instanceResultProviderHi
number dataStorePtr.instanceResultProviderLo
array dataStorePtr.tempArgumentPins 16
function tDataStore.fSetArgumentPinToPtr
  set dataStorePtr.tempArgumentPins[$0] $2
end
)";

namespace
{
// One word or quoted text of a line. The kind is kept apart from the text because quoting changes
// the meaning: the word true is a boolean, while "true" in quotes is a text.
struct tToken
{
    enum eKind
    {
        cWord,
        cText,
        cWide,
    };
    eKind mKind = cWord;
    // The contents without quotes and with escapes already resolved. A wide text is still UTF-8
    // here; fValueOf and fVariable convert it to UTF-16.
    std::string mText;
    // Where the token begins on its line, from 1.
    u32 mColumn = 1;
};

// A source line that holds at least one token. The parser reads mTokens[0] without a test and
// relies on fTokenize dropping blank and comment lines.
struct tLine
{
    // Counted from 1 over all source lines, the dropped ones included, so that messages match what
    // an editor shows.
    u32 mNumber = 0;
    std::vector<tToken> mTokens;
};

// Sets the message as LINE:COLUMN: TEXT, for example "3:7: a text is not closed", and returns
// false so that a caller can report and leave in one return statement.
bool fFail(std::string& error, u32 line, u32 column, const std::string& message)
{
    error = std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    return false;
}

// The tokens of each line holding any; false on an unclosed text or a bad escape.
bool fTokenize(std::string_view source, std::vector<tLine>& lines, std::string& error)
{
    u32 number = 0;
    while (!source.empty())
    {
        const std::size_t end = source.find('\n');
        const std::string_view text = source.substr(0, end);
        // Without a line break the rest of the source is this last line, and the empty view ends
        // the loop. A line break at the very end adds no further line.
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        tLine line;
        line.mNumber = ++number;
        std::size_t at = 0;
        while (at < text.size())
        {
            const char c = text[at];
            // The carriage return counts as a blank, so sources with CRLF line ends read the same
            // as those with LF.
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++at;
                continue;
            }
            if (c == '#')
            {
                break;
            }
            tToken token;
            token.mColumn = static_cast<u32>(at + 1);
            // The u has to touch the quote to mark a wide text. A u followed by anything else
            // begins an ordinary word.
            const bool wide = c == 'u' && at + 1 < text.size() && text[at + 1] == '"';
            if (c == '"' || wide)
            {
                token.mKind = wide ? tToken::cWide : tToken::cText;
                at += wide ? 2 : 1;
                bool closed = false;
                while (at < text.size())
                {
                    const char d = text[at++];
                    if (d == '"')
                    {
                        closed = true;
                        break;
                    }
                    if (d != '\\')
                    {
                        token.mText += d;
                        continue;
                    }
                    // A backslash as the last character of the line has nothing to escape. Leaving
                    // here with closed still false reports the text as not closed instead of
                    // reading past the end.
                    if (at == text.size())
                    {
                        break;
                    }
                    const char escaped = text[at++];
                    if (escaped == 'n')
                    {
                        token.mText += '\n';
                    }
                    else if (escaped == '"' || escaped == '\\')
                    {
                        token.mText += escaped;
                    }
                    else
                    {
                        // Both characters have been consumed, so at - 1 is the column of the
                        // backslash, from 1: with the backslash at index 4, at is 6 and the
                        // message says column 5.
                        return fFail(error, line.mNumber, static_cast<u32>(at - 1),
                                     "an unknown escape \\" + std::string(1, escaped));
                    }
                }
                if (!closed)
                {
                    return fFail(error, line.mNumber, token.mColumn, "a text is not closed");
                }
            }
            else
            {
                // A word ends at a blank or at a text, which then follows as a token of its own
                // ("text=" "Play"); '#' starts a comment only where a token would begin.
                const std::size_t stop = std::min(text.find_first_of(" \t\r\"", at), text.size());
                // The character at this place is neither a blank nor a quote, so stop lies beyond
                // it. The word therefore has at least one character and the loop moves on.
                token.mText = std::string(text.substr(at, stop - at));
                at = stop;
            }
            line.mTokens.push_back(std::move(token));
        }
        if (!line.mTokens.empty())
        {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

// Takes what strtod takes, so 1e3 and 0x10 count as numbers too. The whole word has to be used up,
// which refuses 12px, and infinities, NaN and overflowing numbers fail the finite test. The output
// may have been written even when the result is false.
bool fNumberOf(const std::string& word, double& value)
{
    if (word.empty())
    {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite(value);
}

// Accepts a number from 0 to maximum, both included, that has no fraction. It goes by the value
// and not the spelling: 2.0 and 1e3 give 2 and 1000, while 2.5 and -1 are refused. The output
// stays as it was on failure. Callers that need at least 1 test for 0 themselves.
bool fWholeOf(const std::string& word, u32 maximum, u32& value)
{
    double number = 0.0;
    if (!fNumberOf(word, number) || number < 0.0 || number > maximum || number != std::floor(number))
    {
        return false;
    }
    value = static_cast<u32>(number);
    return true;
}

// A path that splits well and has no index on any component. Declared variables, @PATH values and
// a text field's var= need such a path; the targets of actions may be indexed and go through
// fSplitPath directly.
bool fIsPlainPath(const std::string& path)
{
    tPathComponents components;
    if (!fSplitPath(path, false, components))
    {
        return false;
    }
    for (u32 i = 0; i < components.mCount; ++i)
    {
        if (components.mItems[i].mHasIndex)
        {
            return false;
        }
    }
    return true;
}

// The quoted kinds are settled first, so that "$1" or "true" in quotes stays a text. Among words
// the special forms come before the number, which is the last resort and whose failure makes the
// value malformed. On failure the output is partly filled and has to be dropped.
bool fValueOf(const tToken& token, tMovieValue& value)
{
    value = tMovieValue();
    if (token.mKind == tToken::cText)
    {
        value.mKind = eValueKind::cText;
        value.mText = token.mText;
        return true;
    }
    if (token.mKind == tToken::cWide)
    {
        value.mKind = eValueKind::cWide;
        value.mWide = StringUtil::fUtf8ToWide(token.mText);
        return true;
    }
    const std::string& word = token.mText;
    if (word == "true" || word == "false")
    {
        value.mKind = eValueKind::cBool;
        value.mBool = word == "true";
        return true;
    }
    // Has to come before the test for $N, which would try to read the star as a number and refuse
    // it.
    if (word == "$*")
    {
        value.mKind = eValueKind::cAllArguments;
        return true;
    }
    if (word.size() > 1 && word[0] == '$')
    {
        value.mKind = eValueKind::cArgument;
        // The argument's number runs from 0 to 63, so $63 passes and $64 is malformed.
        return fWholeOf(word.substr(1), 63, value.mArgument);
    }
    if (word.size() > 1 && word[0] == '@')
    {
        value.mKind = eValueKind::cVariable;
        value.mText = word.substr(1);
        return fIsPlainPath(value.mText);
    }
    // A lone $ or @ is too short for the tests above and ends here, where it fails as a number.
    value.mKind = eValueKind::cNumber;
    return fNumberOf(word, value.mNumber);
}

// Reads lines one at a time into the movie it was given. It keeps references to the movie and to
// the error string, so both have to outlive it. After a failure the movie holds whatever was read
// up to that line.
class tMovieParser
{
public:
    tMovieParser(tMovieDesc& movie, std::string& error) : mMovie(movie), mError(error) {}

    bool fParse(const std::vector<tLine>& lines)
    {
        for (const tLine& line : lines)
        {
            if (!fLine(line))
            {
                return false;
            }
        }
        // A block is still open after the last line. It can only have been opened by a line, so
        // lines is not empty and back() is valid.
        if (mActions != nullptr)
        {
            return fFail(mError, lines.back().mNumber, 1, "the last function or frame has no end");
        }
        return true;
    }

private:
    // A directive counts as known only with the right number of tokens. Otherwise it falls through
    // to fVariable, which refuses it as unknown: "movie a b" ends as "an unknown directive:
    // movie". The directives movie, rate, frames and stage may repeat, and the last one holds.
    bool fLine(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        const std::string& directive = t[0].mText;
        if (t[0].mKind != tToken::cWord)
        {
            return fFail(mError, line.mNumber, t[0].mColumn, "a line begins with a text");
        }
        // While a block is open, each line but a lone "end" is an action, so blocks do not nest
        // and a directive inside one is an error. "end" with anything after it is handed to
        // fAction and refused there.
        if (mActions != nullptr)
        {
            if (directive == "end" && t.size() == 1)
            {
                mActions = nullptr;
                return true;
            }
            return fAction(line);
        }
        if (directive == "movie" && t.size() == 2)
        {
            mMovie.mRoot = t[1].mText;
            return mMovie.mRoot.size() <= cMaxNameBytes ||
                   fFail(mError, line.mNumber, t[1].mColumn, "the root's name is too long");
        }
        if (directive == "rate" && t.size() == 2)
        {
            double rate = 0.0;
            if (!fNumberOf(t[1].mText, rate) || rate <= 0.0 || rate > cMaxFrameRate)
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "the rate is no number above 0 and up to 1000");
            }
            mMovie.mFrameRate = static_cast<float>(rate);
            return true;
        }
        if (directive == "frames" && (t.size() == 2 || (t.size() == 3 && t[2].mText == "loop")))
        {
            // The count is written straight into the movie. fWholeOf lets 0 through, so that is
            // tested apart.
            if (!fWholeOf(t[1].mText, cMaxFrames, mMovie.mFrameCount) || mMovie.mFrameCount == 0)
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "the frame count is no whole number from 1 to 1000000");
            }
            // The condition above admits a third token only if it is "loop", so the number of
            // tokens is enough to tell.
            mMovie.mLoop = t.size() == 3;
            return true;
        }
        if (directive == "function" && t.size() == 2)
        {
            if (t[1].mText.empty() || t[1].mText.size() > 1024)
            {
                return fFail(mError, line.mNumber, t[1].mColumn, "a function's path is empty or too long");
            }
            mMovie.mFunctions.push_back({t[1].mText, 0, {}});
            // The actions that follow go straight into the stored script. The pointer has to stay
            // valid until the block's "end", which depends on the space fParseMovieSource
            // reserves.
            mActions = &mMovie.mFunctions.back().mActions;
            return true;
        }
        if (directive == "frame" && t.size() == 2)
        {
            u32 frame = 0;
            // Only the general limit can be tested here, since the frames directive may stand
            // further down. fParseMovieSource compares the number with the movie's own count at
            // the end.
            if (!fWholeOf(t[1].mText, cMaxFrames, frame) || frame == 0)
            {
                return fFail(mError, line.mNumber, t[1].mColumn, "a frame is no whole number from 1");
            }
            mMovie.mFrames.push_back({"", frame, {}});
            // Pushed together with the script, so that index i in both lists means the same frame
            // script.
            mFramePlaces.push_back({line.mNumber, t[1].mColumn});
            mActions = &mMovie.mFrames.back().mActions;
            return true;
        }
        if (directive == "stage" && t.size() == 3)
        {
            double width = 0.0;
            double height = 0.0;
            if (!fNumberOf(t[1].mText, width) || !fNumberOf(t[2].mText, height) || width < 1.0 ||
                height < 1.0 || width > 16384.0 || height > 16384.0)
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "the stage is no width and height from 1 to 16384");
            }
            mMovie.mStageWidth = static_cast<float>(width);
            mMovie.mStageHeight = static_cast<float>(height);
            return true;
        }
        static const std::pair<const char*, eDisplayKind> cKinds[] = {
            {"rect", eDisplayKind::cRectangle}, {"line", eDisplayKind::cLine},
            {"bitmap", eDisplayKind::cBitmap},  {"textfield", eDisplayKind::cText},
            {"button", eDisplayKind::cButton},  {"clip", eDisplayKind::cClip},
        };
        for (const auto& [name, kind] : cKinds)
        {
            if (directive == name)
            {
                return fObject(line, kind);
            }
        }
        // Whatever is left has to be a variable; fVariable also reports the directives nobody
        // knows.
        return fVariable(line);
    }

    // Reads #RRGGBB or #RRGGBBAA, where the short form gets an alpha of FF. The digits are checked
    // beforehand because strtoul would accept a sign or stop quietly at a wrong character.
    static bool fColourOf(const std::string& word, u32& colour)
    {
        if ((word.size() != 7 && word.size() != 9) || word[0] != '#' ||
            word.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        {
            return false;
        }
        const u32 value = static_cast<u32>(std::strtoul(word.c_str() + 1, nullptr, 16));
        // The short form is moved up to make room for its alpha, then the four bytes are reversed:
        // #112233 gives 0x112233FF here and 0xFF332211 as the colour.
        const u32 rgba = word.size() == 7 ? value << 8 | 0xFFu : value;
        // RGBA with red in the low byte.
        colour = (rgba >> 24) | (rgba >> 8 & 0xFF00u) | (rgba << 8 & 0xFF0000u) | (rgba << 24);
        return true;
    }

    // Both bounds are allowed values. The output keeps its earlier value on failure.
    static bool fFloatOf(const std::string& word, float low, float high, float& value)
    {
        double number = 0.0;
        if (!fNumberOf(word, number) || number < low || number > high)
        {
            return false;
        }
        value = static_cast<float>(number);
        return true;
    }

    // Reads four numbers parted by commas, each within the same bounds. A failure can leave the
    // first ones already written.
    static bool fFourOf(const std::string& word, float low, float high, float (&values)[4])
    {
        std::size_t start = 0;
        for (int i = 0; i < 4; ++i)
        {
            // The fourth number takes all that is left, which catches a surplus one: "1,1,1,1,1"
            // leaves "1,1" for it, and that is no number. With fewer than four, a comma is missing
            // and the search fails.
            const std::size_t comma = i < 3 ? word.find(',', start) : word.size();
            if (comma == std::string::npos ||
                !fFloatOf(word.substr(start, comma - start), low, high, values[i]))
            {
                return false;
            }
            start = comma + 1;
        }
        return true;
    }

    // KIND NAME key=value... [do]: a display object; "do" opens a button's click actions.
    bool fObject(const tLine& line, eDisplayKind kind)
    {
        const std::vector<tToken>& t = line.mTokens;
        // The characters refused in a name are those that paths, indexes and keys are written
        // with. The equals sign also catches a forgotten name: in "rect x=5" the second token
        // would otherwise become the name.
        if (t.size() < 2 || t[1].mKind != tToken::cWord || t[1].mText.empty() ||
            t[1].mText.size() > cMaxNameBytes || t[1].mText.find_first_of(".[]$=") != std::string::npos)
        {
            return fFail(mError, line.mNumber, t[t.size() < 2 ? 0 : 1].mColumn,
                         "a display object needs a plain name");
        }
        tDisplayObject object;
        object.mKind = kind;
        object.mName = t[1].mText;
        std::string parentPath;
        bool opensActions = false;
        constexpr float cBig = cMaxCoordinate;
        // Keys may come in any order and may repeat, in which case the last one holds. Checks that
        // involve the whole object therefore wait until after the loop.
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            const tToken& token = t[i];
            const u32 column = token.mColumn;
            // A text that belongs to a key is taken together with that key further down, so one
            // met here has no key before it.
            if (token.mKind != tToken::cWord)
            {
                return fFail(mError, line.mNumber, column, "a text stands where a key=value belongs");
            }
            // "do" counts only as the last token of a button. Anywhere else it goes on as a
            // key=value and is refused for having no equals sign.
            if (token.mText == "do" && kind == eDisplayKind::cButton && i + 1 == t.size())
            {
                opensActions = true;
                continue;
            }
            if (token.mText == "loop" && kind == eDisplayKind::cClip)
            {
                object.mLoop = true;
                continue;
            }
            if (token.mText == "cut" && kind == eDisplayKind::cClip)
            {
                object.mCut = true;
                continue;
            }
            if (token.mText == "wrap" && kind == eDisplayKind::cText)
            {
                object.mWrap = true;
                continue;
            }
            if (token.mText == "translate" && kind == eDisplayKind::cText)
            {
                object.mTranslate = true;
                continue;
            }
            if (token.mText == "hidden")
            {
                object.mVisible = false;
                continue;
            }
            const std::size_t equals = token.mText.find('=');
            if (equals == std::string::npos || equals == 0)
            {
                return fFail(mError, line.mNumber, column, "a key=value is malformed: " + token.mText);
            }
            const std::string key = token.mText.substr(0, equals);
            std::string value = token.mText.substr(equals + 1);
            bool quoted = false;
            // The tokenizer splits text="Play" into the word "text=" and the text "Play". An empty
            // value therefore takes the text after it, and advancing i keeps the loop from meeting
            // that text again. A wide text is not taken.
            if (value.empty() && i + 1 < t.size() && t[i + 1].mKind == tToken::cText)
            {
                value = t[++i].mText;
                quoted = true;
            }
            // Most keys refuse a quoted value by not matching at all, so x="5" is reported as an
            // unknown key rather than a malformed value.
            bool ok = true;
            if (key == "parent" && !quoted)
            {
                // Looked up after the loop. An empty value leaves the object without a parent, as
                // if the key were not given.
                parentPath = value;
            }
            else if (key == "x" && !quoted)
                ok = fFloatOf(value, -cBig, cBig, object.mX);
            else if (key == "y" && !quoted)
                ok = fFloatOf(value, -cBig, cBig, object.mY);
            else if (key == "scalex" && !quoted)
                ok = fFloatOf(value, -cBig, cBig, object.mScaleX);
            else if (key == "scaley" && !quoted)
                ok = fFloatOf(value, -cBig, cBig, object.mScaleY);
            else if (key == "rotation" && !quoted)
                ok = fFloatOf(value, -cBig, cBig, object.mRotation);
            else if (key == "alpha" && !quoted)
                ok = fFloatOf(value, 0.0f, 1.0f, object.mAlpha);
            else if (key == "multiply" && !quoted)
                ok = fFourOf(value, 0.0f, 1.0f, object.mMultiply);
            else if (key == "add" && !quoted)
                ok = fFourOf(value, -1.0f, 1.0f, object.mAdd);
            else if (key == "frames" && !quoted)
            {
                // Both ends are part of the range and count from 1: 5-10 is accepted, 5-5 is a
                // single frame, and 10-5, 0-3 and a plain 5 are refused.
                const std::size_t dash = value.find('-');
                ok = dash != std::string::npos &&
                     fWholeOf(value.substr(0, dash), cMaxFrames, object.mFirstFrame) &&
                     fWholeOf(value.substr(dash + 1), cMaxFrames, object.mLastFrame) &&
                     object.mFirstFrame >= 1 && object.mFirstFrame <= object.mLastFrame;
            }
            else if ((key == "w" || key == "h") && !quoted)
            {
                // For a line these are the offsets of its end, which may lie to the left or above;
                // for other kinds they are sizes and cannot be negative.
                const float low = kind == eDisplayKind::cLine ? -cBig : 0.0f;
                ok = fFloatOf(value, low, cBig, key == "w" ? object.mWidth : object.mHeight);
            }
            else if ((key == "fill" || key == "colour" || key == "up") && !quoted)
                ok = fColourOf(value, object.mFill);
            else if (key == "outline" && !quoted && kind == eDisplayKind::cRectangle)
                ok = fColourOf(value, object.mOutline);
            else if (key == "over" && !quoted && kind == eDisplayKind::cButton)
                ok = fColourOf(value, object.mOver);
            else if (key == "down" && !quoted && kind == eDisplayKind::cButton)
                ok = fColourOf(value, object.mDown);
            else if (key == "key" && !quoted && kind == eDisplayKind::cButton)
            {
                // The back key: Escape and the gamepad's Back reach a movie as key 32.
                ok = value == "back";
                object.mKey = ok ? 32u : 0u;
            }
            else if ((key == "width" || key == "outlinewidth") && !quoted)
                ok = fFloatOf(value, 0.0f, cBig, object.mOutlineWidth);
            else if (key == "radius" && !quoted && kind == eDisplayKind::cRectangle)
                ok = fFloatOf(value, 0.0f, cBig, object.mRadius);
            else if (key == "texture" && kind == eDisplayKind::cBitmap)
            {
                ok = !value.empty() && value.size() <= cMaxNameBytes;
                object.mResource = value;
            }
            else if (key == "font" && kind == eDisplayKind::cText)
            {
                // Unlike a texture's name, the font's name may be empty. Both may be quoted, which
                // allows names with blanks.
                ok = value.size() <= cMaxNameBytes;
                object.mResource = value;
            }
            else if (key == "size" && !quoted && kind == eDisplayKind::cText)
                ok = fFloatOf(value, 0.0f, 4096.0f, object.mFontSize);
            else if (key == "align" && !quoted && kind == eDisplayKind::cText)
            {
                ok = value == "left" || value == "centre" || value == "right";
                // A word that is none of the three also yields cRight here, but ok is false by
                // then and the line is refused.
                object.mAlign = value == "left"
                                    ? eTextAlign::cLeft
                                    : (value == "centre" ? eTextAlign::cCentre : eTextAlign::cRight);
            }
            else if (key == "text" && kind == eDisplayKind::cText)
            {
                // The quotes are required even for a single word: text=Play is malformed.
                ok = quoted && value.size() <= cMaxTextBytes;
                object.mText = value;
            }
            else if (key == "var" && !quoted && kind == eDisplayKind::cText)
            {
                ok = fIsPlainPath(value);
                object.mVariable = value;
            }
            else if (key == "decimals" && !quoted && kind == eDisplayKind::cText)
            {
                u32 decimals = 0;
                ok = fWholeOf(value, static_cast<u32>(cMaxDecimals), decimals);
                object.mDecimals = static_cast<s32>(decimals);
            }
            else if (key == "length" && !quoted && kind == eDisplayKind::cClip)
                ok = fWholeOf(value, cMaxFrames, object.mFrameCount) && object.mFrameCount >= 1;
            else
            {
                return fFail(mError, line.mNumber, column, "an unknown key for a " + t[0].mText + ": " + key);
            }
            if (!ok)
            {
                return fFail(mError, line.mNumber, column, "a malformed value for " + key + ": " + value);
            }
        }
        if (kind == eDisplayKind::cBitmap && object.mResource.empty())
        {
            return fFail(mError, line.mNumber, t[0].mColumn, "a bitmap needs texture=NAME");
        }
        if (!parentPath.empty())
        {
            // Only objects from earlier lines are listed, so a parent's index is smaller than its
            // child's and no object can be its own ancestor.
            const auto found = std::find(mObjectPaths.begin(), mObjectPaths.end(), parentPath);
            if (found == mObjectPaths.end())
            {
                return fFail(mError, line.mNumber, t[0].mColumn, "no earlier display object " + parentPath);
            }
            // A place in mObjectPaths serves as an index into the movie's objects because the two
            // lists grow together.
            object.mParent = static_cast<u32>(found - mObjectPaths.begin());
        }
        // The name play under the parent menu gives "menu.play". Equal names are allowed under
        // different parents, and since a name has no dot, two different objects cannot share a
        // path.
        const std::string path = parentPath.empty() ? object.mName : parentPath + "." + object.mName;
        if (std::find(mObjectPaths.begin(), mObjectPaths.end(), path) != mObjectPaths.end())
        {
            return fFail(mError, line.mNumber, t[1].mColumn, "a second display object " + path);
        }
        mObjectPaths.push_back(path);
        mMovie.mObjects.push_back(std::move(object));
        if (opensActions)
        {
            // Points into the object list, for which no space is reserved. It holds because every
            // line up to "end" goes to fAction, which adds no objects.
            mActions = &mMovie.mObjects.back().mActions;
        }
        return true;
    }

    // Reads KIND PATH [VALUE]. It is the last stop for a directive, so its messages also cover
    // lines that are no variable at all.
    bool fVariable(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        const std::string& kind = t[0].mText;
        if (t.size() < 2 || t[1].mKind != tToken::cWord || !fIsPlainPath(t[1].mText))
        {
            return fFail(mError, line.mNumber, t.size() < 2 ? t[0].mColumn : t[1].mColumn,
                         "an unknown directive or a malformed path: " + kind);
        }
        tMovieVariable variable;
        variable.mPath = t[1].mText;
        // Null both when the value is left out and when there are too many tokens; ok starts as
        // false in the second case, so the branches below need no test for it.
        const tToken* const value = t.size() == 3 ? &t[2] : nullptr;
        bool ok = t.size() <= 3;
        if (kind == "number")
        {
            variable.mKind = eVariableKind::cNumber;
            ok = ok && (value == nullptr ||
                        (value->mKind == tToken::cWord && fNumberOf(value->mText, variable.mNumber)));
        }
        else if (kind == "bool")
        {
            variable.mKind = eVariableKind::cBool;
            ok = ok && (value == nullptr || value->mText == "true" || value->mText == "false");
            variable.mBool = value != nullptr && value->mText == "true";
        }
        else if (kind == "text")
        {
            variable.mKind = eVariableKind::cText;
            ok = ok && (value == nullptr || value->mKind == tToken::cText);
            variable.mText = value != nullptr ? value->mText : std::string();
        }
        else if (kind == "wide")
        {
            variable.mKind = eVariableKind::cWide;
            ok = ok && (value == nullptr || value->mKind == tToken::cWide);
            variable.mWide = value != nullptr ? StringUtil::fUtf8ToWide(value->mText) : std::u16string();
        }
        else if (kind == "array")
        {
            variable.mKind = eVariableKind::cArray;
            // An array has no default length, so the value is required here. Lengths from 0 to
            // 65536 pass.
            ok = ok && value != nullptr && fWholeOf(value->mText, 65536, variable.mLength);
        }
        else if (kind == "object")
        {
            variable.mKind = eVariableKind::cObject;
            ok = ok && value == nullptr;
        }
        else
        {
            return fFail(mError, line.mNumber, t[0].mColumn, "an unknown directive: " + kind);
        }
        if (!ok)
        {
            // Points at the value if there is one, else at the path.
            return fFail(mError, line.mNumber, (value != nullptr ? *value : t[1]).mColumn,
                         "a " + kind + " variable's value is malformed");
        }
        // A path may not repeat another, nor lie below a variable that is not an object.
        for (const tMovieVariable& other : mMovie.mVariables)
        {
            // Searching backwards from position 0 tests for a prefix. The added dot keeps "ab"
            // from counting as below "a". After "number a", the path a.b clashes; after "number
            // a.b", the line "object a" is accepted, since an object may have variables below it.
            const bool below = variable.mPath.rfind(other.mPath + ".", 0) == 0;
            const bool above = other.mPath.rfind(variable.mPath + ".", 0) == 0;
            if (other.mPath == variable.mPath || (below && other.mKind != eVariableKind::cObject) ||
                (above && variable.mKind != eVariableKind::cObject))
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "the variable " + variable.mPath + " clashes with " + other.mPath);
            }
        }
        mMovie.mVariables.push_back(std::move(variable));
        return true;
    }

    // show, hide, play, stop and focus PATH; goto PATH FRAME; setprop PATH.PROPERTY VALUE.
    bool fDisplayAction(const tLine& line, tMovieAction& action)
    {
        const std::vector<tToken>& t = line.mTokens;
        static const std::pair<const char*, eActionOp> cOps[] = {
            {"show", eActionOp::cShow},   {"hide", eActionOp::cHide}, {"goto", eActionOp::cGoto},
            {"play", eActionOp::cPlay},   {"stop", eActionOp::cStop}, {"setprop", eActionOp::cSetProperty},
            {"focus", eActionOp::cFocus},
        };
        for (const auto& [name, op] : cOps)
        {
            if (t[0].mText != name)
            {
                continue;
            }
            // goto needs a frame and setprop a value; the others take the path alone.
            const std::size_t values = op == eActionOp::cGoto || op == eActionOp::cSetProperty ? 1 : 0;
            tPathComponents components;
            // The order matters: the number of tokens is checked before t[1] is read, and
            // components is looked at only once the path has been split. An index is refused on
            // the last component of setprop because that one is the property.
            if (t.size() != 2 + values || t[1].mKind != tToken::cWord ||
                !fSplitPath(t[1].mText, true, components) ||
                (op == eActionOp::cSetProperty && components.mItems[components.mCount - 1].mHasIndex))
            {
                return fFail(mError, line.mNumber, t[t.size() < 2 ? 0 : 1].mColumn,
                             std::string("a malformed ") + name + " action");
            }
            // The property is what follows the last dot: "dot[$0].alpha" sets alpha on dot[$0]. A
            // path without a dot names no property and is refused.
            const std::size_t dot = t[1].mText.rfind('.');
            if (op == eActionOp::cSetProperty &&
                (dot == std::string::npos || fPropertyOf(t[1].mText.substr(dot + 1)) == eProperty::cNone))
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "no property of a display object: " + t[1].mText);
            }
            // Only the operation is filled in; fAction adds the target and the values for all
            // actions alike.
            action.mOp = op;
            return true;
        }
        return fFail(mError, line.mNumber, t[0].mColumn,
                     "an action is call, set, add, show, hide, goto, play, stop, setprop or focus");
    }

    // Needs an open block, since it appends through mActions; fLine calls it only while one is
    // open. The action is added once all its values have passed.
    bool fAction(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        tMovieAction action;
        if (t[0].mText == "call" && t.size() >= 2 && t[1].mKind == tToken::cWord)
        {
            action.mOp = eActionOp::cCallNative;
        }
        else if ((t[0].mText == "set" || t[0].mText == "add") && t.size() == 3 && t[1].mKind == tToken::cWord)
        {
            tPathComponents components;
            if (!fSplitPath(t[1].mText, true, components))
            {
                return fFail(mError, line.mNumber, t[1].mColumn,
                             "a malformed path to " + t[0].mText + ": " + t[1].mText);
            }
            action.mOp = t[0].mText == "set" ? eActionOp::cSet : eActionOp::cAdd;
        }
        else if (!fDisplayAction(line, action))
        {
            return false;
        }
        // Each branch that gets this far has made sure of a second token, so t[1] exists and
        // t.size() - 2 below cannot wrap around. The path is kept as written, with its indexes
        // and, for setprop, its property.
        action.mTarget = t[1].mText;
        if (t.size() - 2 > cMaxActionValues)
        {
            return fFail(mError, line.mNumber, t[0].mColumn, "more than 32 values");
        }
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            tMovieValue value;
            // $* stands for any number of values, which suits a call but not the actions that take
            // exactly one.
            if (!fValueOf(t[i], value) ||
                ((action.mOp == eActionOp::cSet || action.mOp == eActionOp::cAdd ||
                  action.mOp == eActionOp::cSetProperty || action.mOp == eActionOp::cGoto) &&
                 value.mKind == eValueKind::cAllArguments))
            {
                return fFail(mError, line.mNumber, t[i].mColumn, "a malformed value: " + t[i].mText);
            }
            action.mValues.push_back(std::move(value));
        }
        mActions->push_back(std::move(action));
        return true;
    }

    tMovieDesc& mMovie;
    std::string& mError;
    // Null between blocks. Inside one it is the action list of the function, frame or button that
    // was opened last, and it belongs to the movie.
    std::vector<tMovieAction>* mActions = nullptr;

public:
    // Where each frame script's frame number stands, for the check against the frame count.
    std::vector<std::pair<u32, u32>> mFramePlaces;

private:
    // The display objects' paths, by index.
    std::vector<std::string> mObjectPaths;
};
} // namespace

// Replaces whatever the movie held before. The tokens are copies, so the movie does not refer to
// the source afterwards. When the result is false the movie may be half filled; when it is true
// the error string has not been touched.
bool fParseMovieSource(std::string_view source, tMovieDesc& movie, std::string& error)
{
    movie = tMovieDesc();
    std::vector<tLine> lines;
    if (!fTokenize(source, lines, error))
    {
        return false;
    }
    // Scripts are kept by pointer while their lines are read: no growth may move them.
    movie.mFunctions.reserve(lines.size());
    // Each script takes a line of its own, so the number of lines is an upper bound for either
    // list.
    movie.mFrames.reserve(lines.size());
    tMovieParser parser(movie, error);
    if (!parser.fParse(lines))
    {
        return false;
    }
    // Done after all lines are read, so that "frames 10" may stand below "frame 8". With a count
    // of 10, "frame 12" is refused at the place where its number was written.
    for (std::size_t i = 0; i < movie.mFrames.size(); ++i)
    {
        const tMovieScript& frame = movie.mFrames[i];
        if (frame.mFrame > movie.mFrameCount)
        {
            return fFail(error, parser.mFramePlaces[i].first, parser.mFramePlaces[i].second,
                         "frame " + std::to_string(frame.mFrame) + " lies past the movie's " +
                             std::to_string(movie.mFrameCount) + " frames");
        }
    }
    return true;
}

// The parser does not test every limit of the format, so the written bytes are checked once more
// as a whole. A message from that check has no line and column, and the refused bytes stay in the
// output.
bool fCompileMovieBytes(std::string_view source, std::vector<u8>& bytes, std::string& error)
{
    tMovieDesc movie;
    if (!fParseMovieSource(source, movie, error))
    {
        return false;
    }
    bytes = fWriteMovie(movie);
    // Filled by the check and not used here; the call needs a place for it.
    tMovieLayout layout;
    std::string reason;
    if (!fCheckMovie(bytes.data(), bytes.size(), layout, &reason))
    {
        error = "the player would refuse the movie: " + reason;
        return false;
    }
    return true;
}

// The image is replaced only on success and keeps its earlier contents otherwise.
bool fCompileMovieSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    std::vector<u8> bytes;
    if (!fCompileMovieBytes(source, bytes, error))
    {
        return false;
    }
    image = fMovieImage(bytes);
    return true;
}

// Wraps the bytes as they are, without checking them, so a caller with bytes from elsewhere has to
// check them first. The array's length is stored as a u32.
std::vector<u8> fMovieImage(const std::vector<u8>& bytes)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tSwfFile>();
    writer.fFileHeader(Rtti::FixedId::tSwfFile, 0);
    // Root and data are offsets within the writer, not pointers. The field's offset is taken from
    // tByteFile but added to the start of a tSwfFile, which relies on the tByteFile part lying at
    // its beginning.
    const u32 data =
        writer.fArray<u8>(root + offsetof(lip::tByteFile, mData), static_cast<u32>(bytes.size()));
    for (u32 i = 0; i < bytes.size(); ++i)
    {
        writer.fWrite<u8>(data + i, bytes[i]);
    }
    return writer.fFinish();
}
} // namespace Ekr::Tools
