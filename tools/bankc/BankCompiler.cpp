/*
 * Turns the line-based text source of a sound bank into a bank file image. fCompileBankSource
 * reads the source one line at a time, picks a statement by its first word and gathers media,
 * events and parameters in one tBankFile, which is written out only after the last line has
 * passed. Sound data comes either from a synthesised sine tone or from a WAV file found next to
 * the source. The first fault ends the run with a message that carries its line number.
 */
#include "bankc/BankCompiler.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundEngine.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

namespace Ekr::Tools
{
namespace Sound = Platform::Sound;

// The limits quoted here are enforced separately by the parser below, so a change to a statement
// or a range has to be made in both places.
const char* const cBankSourceHelp = "Source form, one statement a line ('#' starts a comment):\n"
                                    "  bank ID\n"
                                    "  tone MEDIUM HZ SECONDS AMPLITUDE\n"
                                    "  wav MEDIUM FILE\n"
                                    "  event NAME play MEDIUM BUS [loop] [radius METRES]\n"
                                    "  event NAME stop MEDIUM\n"
                                    "  parameter NAME BUS\n"
                                    "NAME is a name (hashed as the sound engine hashes names) or a 0x id.\n"
                                    "A play with a radius is placed: heard from its object, panned by its\n"
                                    "direction, silent from METRES away (above 0, at most 100000); one\n"
                                    "without plays as it is (music, menus, HUD).\n";

namespace
{
// A bare "0x" is too short to count as an id and is hashed like a name, while "0x1F" gives 31.
// std::stoul throws on "0xZZ", so callers must be ready to catch.
u32 fNameId(const std::string& name)
{
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
    {
        return static_cast<u32>(std::stoul(name, nullptr, 16));
    }
    return Sound::fIdFromString(name);
}

// Keeps the trailing slash so a file name can be appended directly: "a/b.txt" gives "a/", and a
// path without a slash gives an empty string, which leaves the file name relative to the working
// directory.
std::string fFolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

// On failure the error is set and image keeps its former contents, since it is assigned only at
// the end. path serves just to locate WAV files; the text itself comes from source.
bool fCompileBankSource(const std::string& path, const std::string& source, std::vector<u8>& image,
                        std::string& error)
{
    Sound::tBankFile bank;
    std::istringstream lines(source);
    std::string line;
    u32 number = 0;
    // Captures number by reference, so the message names the line being read at the time of the
    // call.
    const auto fail = [&](const std::string& why)
    {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so the number matches the one an
        // editor shows.
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line. The cut comes before
        // any parsing, so no name or file can contain a '#'.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
        {
            continue;
        }
        // Stream extraction reports bad input through its state, but std::stoul throws; the catch
        // below turns that into an ordinary line error.
        try
        {
            if (word == "bank")
            {
                std::string id;
                if (!(words >> id))
                {
                    return fail("bank needs an id");
                }
                // Base 0 lets the prefix choose the radix: "16" and "0x10" both give 16, and "020"
                // does too, as octal.
                bank.mBankId = static_cast<u32>(std::stoul(id, nullptr, 0));
            }
            else if (word == "tone")
            {
                u32 medium = 0;
                double hertz = 0.0;
                double seconds = 0.0;
                double amplitude = 0.0;
                // The amplitude ceiling keeps every rounded sample within 16 bits, and the 60
                // second cap bounds the buffer allocated below.
                if (!(words >> medium >> hertz >> seconds >> amplitude) || seconds <= 0.0 || seconds > 60.0 ||
                    amplitude < 0.0 || amplitude > 32767.0)
                {
                    return fail(
                        "tone needs a medium, a frequency, 0 to 60 seconds and an amplitude to 32767");
                }
                const std::size_t frames =
                    static_cast<std::size_t>(std::lround(seconds * Sound::cSampleRate));
                std::vector<std::int16_t> samples(frames);
                for (std::size_t i = 0; i < frames; ++i)
                {
                    samples[i] = static_cast<std::int16_t>(
                        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hertz * double(i) /
                                                         Sound::cSampleRate)));
                }
                // Stored in encoded form, so tones and WAV files enter the bank as the same kind
                // of bytes.
                bank.mMedia.push_back({medium, Sound::fEncodeWav(samples, 1)});
            }
            else if (word == "wav")
            {
                u32 medium = 0;
                std::string file;
                if (!(words >> medium >> file))
                {
                    return fail("wav needs a medium and a file");
                }
                std::ifstream in(fFolderOf(path) + file, std::ios::binary);
                std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                std::vector<std::int16_t> check;
                std::string why;
                // A failed open sets the fail bit without end-of-file, which is what this catches.
                // An empty file gets past it and is left to the decoder.
                if (!in.good() && !in.eof())
                {
                    return fail("cannot read " + file);
                }
                // Decoding serves only as validation: the samples in check are dropped and the
                // file's original bytes go into the bank.
                if (!Sound::fDecodeWav(bytes.data(), bytes.size(), check, why))
                {
                    return fail(file + ": " + why);
                }
                bank.mMedia.push_back({medium, std::move(bytes)});
            }
            else if (word == "event")
            {
                std::string name;
                std::string kind;
                Sound::tBankAction action;
                if (!(words >> name >> kind >> action.mMediaId) || (kind != "play" && kind != "stop"))
                {
                    return fail("event needs a name, play or stop, and a medium");
                }
                action.mKind = kind == "play" ? Sound::cActionPlay : Sound::cActionStop;
                std::string flag;
                if (action.mKind == Sound::cActionPlay)
                {
                    if (!(words >> action.mBusId))
                    {
                        return fail("play needs a bus");
                    }
                    while (words >> flag)
                    {
                        // A second "loop" finds mFlags already set, falls through to the radius
                        // test and is rejected there as repeated. "loop" and "radius" may come in
                        // either order.
                        if (flag == "loop" && action.mFlags == 0)
                        {
                            action.mFlags = Sound::cActionLoop;
                            continue;
                        }
                        double radius = 0.0;
                        if (flag != "radius" || action.mRadius != 0.0f)
                        {
                            return fail("unknown or repeated flag " + flag);
                        }
                        // Written as !(radius > 0.0) so that a NaN would be refused as well as
                        // zero and negatives.
                        if (!(words >> radius) || !(radius > 0.0) || radius > 100000.0)
                        {
                            return fail("radius needs a distance above 0 and at most 100000");
                        }
                        action.mRadius = static_cast<float>(radius);
                    }
                }
                const u32 id = fNameId(name);
                Sound::tBankEvent* event = nullptr;
                // Event ids stay unique in the bank: a further line with the same id adds its
                // action to the existing event, in source order. Matching is by id, so a name and
                // its 0x form meet in one event.
                for (Sound::tBankEvent& existing : bank.mEvents)
                {
                    event = existing.mId == id ? &existing : event;
                }
                if (event == nullptr)
                {
                    // The pointer into mEvents is used only until the end of this statement,
                    // before another emplace_back could move the elements.
                    event = &bank.mEvents.emplace_back();
                    event->mId = id;
                }
                event->mActions.push_back(action);
            }
            else if (word == "parameter")
            {
                std::string name;
                u32 bus = 0;
                if (!(words >> name >> bus))
                {
                    return fail("parameter needs a name and a bus");
                }
                bank.mParameters.push_back({fNameId(name), bus});
            }
            else
            {
                return fail("unknown statement " + word);
            }
        }
        catch (const std::exception&)
        {
            return fail("bad number");
        }
    }
    image = Sound::fWriteBankFile(bank);
    return true;
}
} // namespace Ekr::Tools
