#include "swfc/MovieCompiler.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cmath>
#include <cstdlib>

namespace Ekr::Tools
{
using namespace Platform::Flash;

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
    "Actions:\n"
    "  call NAME VALUE...         calls the native function NAME with the values\n"
    "  set PATH VALUE             sets a variable; PATH may index an array: a[3], a[$0]\n"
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
struct tToken
{
    enum eKind
    {
        cWord,
        cText,
        cWide,
    };
    eKind mKind = cWord;
    std::string mText;
};

struct tLine
{
    u32 mNumber = 0;
    std::vector<tToken> mTokens;
};

bool fFail(std::string& error, u32 line, const std::string& message)
{
    error = std::to_string(line) + ": " + message;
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
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        tLine line;
        line.mNumber = ++number;
        std::size_t at = 0;
        while (at < text.size())
        {
            const char c = text[at];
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
                        return fFail(error, line.mNumber, "an unknown escape \\" + std::string(1, escaped));
                    }
                }
                if (!closed)
                {
                    return fFail(error, line.mNumber, "a text is not closed");
                }
            }
            else
            {
                const std::size_t stop = std::min(text.find_first_of(" \t\r#", at), text.size());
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
    if (word == "$*")
    {
        value.mKind = eValueKind::cAllArguments;
        return true;
    }
    if (word.size() > 1 && word[0] == '$')
    {
        value.mKind = eValueKind::cArgument;
        return fWholeOf(word.substr(1), 63, value.mArgument);
    }
    if (word.size() > 1 && word[0] == '@')
    {
        value.mKind = eValueKind::cVariable;
        value.mText = word.substr(1);
        return fIsPlainPath(value.mText);
    }
    value.mKind = eValueKind::cNumber;
    return fNumberOf(word, value.mNumber);
}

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
        if (mScript != nullptr)
        {
            return fFail(mError, lines.back().mNumber, "the last function or frame has no end");
        }
        return true;
    }

private:
    bool fLine(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        const std::string& directive = t[0].mText;
        if (t[0].mKind != tToken::cWord)
        {
            return fFail(mError, line.mNumber, "a line begins with a text");
        }
        if (mScript != nullptr)
        {
            if (directive == "end" && t.size() == 1)
            {
                mScript = nullptr;
                return true;
            }
            return fAction(line);
        }
        if (directive == "movie" && t.size() == 2)
        {
            mMovie.mRoot = t[1].mText;
            return mMovie.mRoot.size() <= cMaxNameBytes ||
                   fFail(mError, line.mNumber, "the root's name is too long");
        }
        if (directive == "rate" && t.size() == 2)
        {
            double rate = 0.0;
            if (!fNumberOf(t[1].mText, rate) || rate <= 0.0 || rate > cMaxFrameRate)
            {
                return fFail(mError, line.mNumber, "the rate is no number above 0 and up to 1000");
            }
            mMovie.mFrameRate = static_cast<float>(rate);
            return true;
        }
        if (directive == "frames" && (t.size() == 2 || (t.size() == 3 && t[2].mText == "loop")))
        {
            if (!fWholeOf(t[1].mText, cMaxFrames, mMovie.mFrameCount) || mMovie.mFrameCount == 0)
            {
                return fFail(mError, line.mNumber, "the frame count is no whole number from 1 to 1000000");
            }
            mMovie.mLoop = t.size() == 3;
            return true;
        }
        if (directive == "function" && t.size() == 2)
        {
            if (t[1].mText.empty() || t[1].mText.size() > 1024)
            {
                return fFail(mError, line.mNumber, "a function's path is empty or too long");
            }
            mMovie.mFunctions.push_back({t[1].mText, 0, {}});
            mScript = &mMovie.mFunctions.back();
            return true;
        }
        if (directive == "frame" && t.size() == 2)
        {
            u32 frame = 0;
            if (!fWholeOf(t[1].mText, cMaxFrames, frame) || frame == 0)
            {
                return fFail(mError, line.mNumber, "a frame is no whole number from 1");
            }
            mMovie.mFrames.push_back({"", frame, {}});
            mScript = &mMovie.mFrames.back();
            return true;
        }
        return fVariable(line);
    }

    bool fVariable(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        const std::string& kind = t[0].mText;
        if (t.size() < 2 || t[1].mKind != tToken::cWord || !fIsPlainPath(t[1].mText))
        {
            return fFail(mError, line.mNumber, "an unknown directive or a malformed path: " + kind);
        }
        tMovieVariable variable;
        variable.mPath = t[1].mText;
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
            ok = ok && value != nullptr && fWholeOf(value->mText, 65536, variable.mLength);
        }
        else if (kind == "object")
        {
            variable.mKind = eVariableKind::cObject;
            ok = ok && value == nullptr;
        }
        else
        {
            return fFail(mError, line.mNumber, "an unknown directive: " + kind);
        }
        if (!ok)
        {
            return fFail(mError, line.mNumber, "a " + kind + " variable's value is malformed");
        }
        // A path may not repeat another, nor lie below a variable that is not an object.
        for (const tMovieVariable& other : mMovie.mVariables)
        {
            const bool below = variable.mPath.rfind(other.mPath + ".", 0) == 0;
            const bool above = other.mPath.rfind(variable.mPath + ".", 0) == 0;
            if (other.mPath == variable.mPath || (below && other.mKind != eVariableKind::cObject) ||
                (above && variable.mKind != eVariableKind::cObject))
            {
                return fFail(mError, line.mNumber,
                             "the variable " + variable.mPath + " clashes with " + other.mPath);
            }
        }
        mMovie.mVariables.push_back(std::move(variable));
        return true;
    }

    bool fAction(const tLine& line)
    {
        const std::vector<tToken>& t = line.mTokens;
        tMovieAction action;
        if (t[0].mText == "call" && t.size() >= 2 && t[1].mKind == tToken::cWord)
        {
            action.mOp = eActionOp::cCallNative;
        }
        else if (t[0].mText == "set" && t.size() == 3 && t[1].mKind == tToken::cWord)
        {
            tPathComponents components;
            if (!fSplitPath(t[1].mText, true, components))
            {
                return fFail(mError, line.mNumber, "a malformed path to set: " + t[1].mText);
            }
            action.mOp = eActionOp::cSet;
        }
        else
        {
            return fFail(mError, line.mNumber, "an action is call NAME VALUE... or set PATH VALUE");
        }
        action.mTarget = t[1].mText;
        if (t.size() - 2 > cMaxActionValues)
        {
            return fFail(mError, line.mNumber, "more than 32 values");
        }
        for (std::size_t i = 2; i < t.size(); ++i)
        {
            tMovieValue value;
            if (!fValueOf(t[i], value) ||
                (action.mOp == eActionOp::cSet && value.mKind == eValueKind::cAllArguments))
            {
                return fFail(mError, line.mNumber, "a malformed value: " + t[i].mText);
            }
            action.mValues.push_back(std::move(value));
        }
        mScript->mActions.push_back(std::move(action));
        return true;
    }

    tMovieDesc& mMovie;
    std::string& mError;
    tMovieScript* mScript = nullptr;
};
} // namespace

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
    movie.mFrames.reserve(lines.size());
    tMovieParser parser(movie, error);
    if (!parser.fParse(lines))
    {
        return false;
    }
    for (const tMovieScript& frame : movie.mFrames)
    {
        if (frame.mFrame > movie.mFrameCount)
        {
            error = "frame " + std::to_string(frame.mFrame) + " lies past the movie's " +
                    std::to_string(movie.mFrameCount) + " frames";
            return false;
        }
    }
    return true;
}

bool fCompileMovieBytes(std::string_view source, std::vector<u8>& bytes, std::string& error)
{
    tMovieDesc movie;
    if (!fParseMovieSource(source, movie, error))
    {
        return false;
    }
    bytes = fWriteMovie(movie);
    tMovieLayout layout;
    std::string reason;
    if (!fCheckMovie(bytes.data(), bytes.size(), layout, &reason))
    {
        error = "the player would refuse the movie: " + reason;
        return false;
    }
    return true;
}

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

std::vector<u8> fMovieImage(const std::vector<u8>& bytes)
{
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tSwfFile>();
    writer.fFileHeader(Rtti::FixedId::tSwfFile, 0);
    const u32 data =
        writer.fArray<u8>(root + offsetof(lip::tByteFile, mData), static_cast<u32>(bytes.size()));
    for (u32 i = 0; i < bytes.size(); ++i)
    {
        writer.fWrite<u8>(data + i, bytes[i]);
    }
    return writer.fFinish();
}
} // namespace Ekr::Tools
