// The player's saved profile across runs of the program: headless runs on one user data folder,
// a player joined without input, the profile file written by the test's own sealing and read
// back by the test's own reader, both written from the file format (the archive's fields, the
// seal, the blob's framing and the storage's check byte) and not from the game's code.

#include "GameTree.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace GameTests
{
namespace
{
// The key the seal repeats: part of the stored format.
constexpr std::string_view cSealKey = "Gv7#kR2q";

void fPutU32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes += static_cast<char>(value >> shift & 0xFFu);
    }
}

void fPutText(std::string& bytes, const std::string& text)
{
    fPutU32(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
}

std::uint32_t fU32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
    {
        value = value << 8 | static_cast<std::uint8_t>(bytes.at(at + i));
    }
    return value;
}

char fXor(const std::string& bytes)
{
    char check = 0;
    for (const char byte : bytes)
    {
        check = static_cast<char>(check ^ byte);
    }
    return check;
}

// The fields of a profile archive that the tests set; the rest are a new profile's.
struct tStoredProfile
{
    std::uint8_t mVersion = 24;
    std::uint8_t mMusic = 100;
    std::uint8_t mBrightness = 30;
    std::uint32_t mOriginalTokens = 0;
    std::uint32_t mTokens = 0;
    std::string mGameVar;
    std::uint32_t mGameVarValue = 0;
};

// The archive of version 24: every field in stored order, no heroes, no weekly war, empty lists.
std::string fArchive(const tStoredProfile& profile)
{
    std::string bytes;
    bytes += '\x09';
    bytes += static_cast<char>(profile.mVersion);
    fPutU32(bytes, 0); // settings flags
    bytes += static_cast<char>(profile.mMusic);
    bytes += '\x64'; // sound effects 100
    bytes += '\x64'; // hud 100
    bytes += static_cast<char>(profile.mBrightness);
    bytes += '\x01';     // listening mode
    fPutText(bytes, ""); // web-backend host
    bytes += '\x00';     // rewind level
    bytes += '\x00';     // rewind wave
    bytes += '\x00';     // storage device
    fPutU32(bytes, profile.mOriginalTokens);
    fPutU32(bytes, profile.mTokens);
    fPutU32(bytes, 0);   // reserved
    fPutU32(bytes, 0);   // reserved
    fPutU32(bytes, 0);   // pending level-ups
    fPutText(bytes, ""); // selected hero
    fPutU32(bytes, 0);   // hero records
    fPutU32(bytes, 0);   // weekly war
    fPutU32(bytes, 0);   // store transactions
    fPutText(bytes, ""); // content version
    fPutU32(bytes, 0);   // content files
    fPutText(bytes, ""); // second content version
    fPutU32(bytes, 0);   // platform actions
    fPutU32(bytes, 0);   // platform rewards
    fPutText(bytes, ""); // platform account
    fPutU32(bytes, 0);   // seen offers
    fPutU32(bytes, profile.mGameVar.empty() ? 0u : 1u);
    if (!profile.mGameVar.empty())
    {
        fPutText(bytes, profile.mGameVar);
        fPutU32(bytes, profile.mGameVarValue);
    }
    return bytes;
}

// The keyed transform: blocks of the key's length, each byte masked by its key byte and, from
// the third block on (and for a short last block after the second), by the chain byte one block
// back.
std::string fScramble(const std::string& input, const std::string* chain)
{
    std::string output(input.size(), '\0');
    const std::size_t key = cSealKey.size();
    for (std::size_t at = 0; at < input.size();)
    {
        const std::size_t block = std::min(key, input.size() - at);
        const bool chained = at > block;
        for (std::size_t i = 0; i < block; ++i)
        {
            char mask = cSealKey[i];
            if (chained)
            {
                mask = static_cast<char>(mask ^ (chain != nullptr ? *chain : output)[at - block]);
            }
            output[at + i] = static_cast<char>(input[at + i] ^ mask);
        }
        at += block;
    }
    return output;
}

// The storage file of an archive: sealed (its check byte inserted a quarter of the way in, then
// scrambled), framed with its length and the format word, and followed by the storage's check.
std::string fProfileFile(const std::string& archive, std::uint32_t formatWord = 11)
{
    const std::size_t quarter = archive.size() / 4;
    const std::string built = archive.substr(0, quarter) + fXor(archive) + archive.substr(quarter);
    std::string file;
    fPutU32(file, static_cast<std::uint32_t>(built.size()));
    fPutU32(file, formatWord);
    file += fScramble(built, nullptr);
    return file + fXor(file);
}

// The archive in a storage file; empty when a check or the framing fails.
std::string fArchiveOfFile(const std::string& file)
{
    if (file.size() < 9 || fXor(file) != 0)
    {
        return {};
    }
    const std::string blob = file.substr(0, file.size() - 1);
    const std::uint32_t length = fU32At(blob, 0);
    if (length == 0 || length > blob.size() - 8 || fU32At(blob, 4) != 11)
    {
        return {};
    }
    const std::string sealed = blob.substr(8, length);
    const std::string built = fScramble(sealed, &sealed);
    const std::size_t quarter = (built.size() - 1) / 4;
    const std::string archive = built.substr(0, quarter) + built.substr(quarter + 1);
    return fXor(archive) == built[quarter] ? archive : std::string();
}

// The leading fields of an archive (through the tokens): version, music, sound effects,
// brightness, original tokens and tokens; false when the archive is too short for them.
struct tLeadingFields
{
    int mVersion = -1;
    int mMusic = -1;
    int mSfx = -1;
    int mBrightness = -1;
    std::uint32_t mOriginalTokens = 0;
    std::uint32_t mTokens = 0;
};
bool fReadLeadingFields(const std::string& archive, tLeadingFields& fields)
{
    if (archive.size() < 15 || archive[0] != 9)
    {
        return false;
    }
    const std::size_t host = fU32At(archive, 11);
    const std::size_t tokens = 15 + host + 3;
    if (archive.size() < tokens + 8)
    {
        return false;
    }
    fields.mVersion = static_cast<std::uint8_t>(archive[1]);
    fields.mMusic = static_cast<std::uint8_t>(archive[6]);
    fields.mSfx = static_cast<std::uint8_t>(archive[7]);
    fields.mBrightness = static_cast<std::uint8_t>(archive[9]);
    fields.mOriginalTokens = fU32At(archive, tokens);
    fields.mTokens = fU32At(archive, tokens + 4);
    return true;
}

std::string fFileBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::set<std::string> fFileNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The sample tree staying in the front end, with a player who joins without input and whose
// front end, three frames before the run's end, adds one to the profile's game variable "Runs"
// through the player's script face (which saves the profile): the save is still under way when
// the run ends. A front end that did so before the stored profile was loaded would change a
// profile that the load then replaces: the next run would read the same value again.
class tProfileTree : public tGameTree
{
    static std::string fAddingARun(bool thenExit)
    {
        return std::string("GameApp.AddTimedCallback(1.95, function() {\n"
                           "    local player = GameApp.FrontEndPlayer()\n"
                           "    player.SetGameVar(\"Runs\", player.GetGameVar(\"Runs\", 0) + 1)\n") +
               (thenExit ? "    Application.ExitGame(0)\n" : "") + "})";
    }

public:
    tProfileTree()
    {
        fCopySampleTreeStayingInTheFrontEnd(fAddingARun(false));
        fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects);
    }
    // The front end's script of the runs that follow: with `thenExit` the game is asked to end
    // in the frame of the change, so that its save is under way as the frames end on any machine.
    void fExitOnTheChange(bool thenExit) const { fStayInTheFrontEnd(fAddingARun(thenExit)); }
    fs::path fStorage() const { return fTree() / "user" / "steam-remote"; }
    fs::path fProfilePath() const { return fStorage() / "profile"; }
    void fStore(const std::string& file) const
    {
        fs::create_directories(fStorage());
        std::ofstream(fProfilePath(), std::ios::binary) << file;
    }
    // Two seconds of the front end's play, after the frames of its load; the run ends by itself.
    TestSupport::tChildResult fRunTwoSeconds() const
    {
        const TestSupport::tChildResult result =
            fRun({"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=150"});
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        return result;
    }
};

// The start of the line a run logs once the stored profile is loaded.
std::string fReadLine(int music, int brightness, std::uint32_t tokens, std::uint32_t original)
{
    return "Profile read from storage: music " + std::to_string(music) +
           " %, sound effects 100 %, brightness " + std::to_string(brightness) + " %, silver tokens " +
           std::to_string(tokens) + " (original " + std::to_string(original) + "), hero ";
}

// The run logged one profile read, which began with `readLine` and held the game variable "Runs"
// alone, with the value given.
void fExpectRead(const std::string& log, const std::string& readLine, int runs)
{
    ASSERT_EQ(fLinesWith(log, {"Profile read from storage:"}), 1) << log;
    const std::size_t read = log.find(readLine);
    ASSERT_NE(read, std::string::npos) << readLine << "\n" << log;
    const std::string line = log.substr(read, log.find('\n', read) - read);
    EXPECT_TRUE(line.ends_with(", game variables {Runs = " + std::to_string(runs) + "}")) << line;
}

// A profile the test sealed is what the first run loads; the front end's change, saved through
// the player's script face, is what the second run loads, with everything else as it was. A run whose save
// stops half-way (an injected write failure) says so, whether the save ended among its frames or at its
// shutdown, and leaves the file the second run saved, whole and alone, which the last run loads.
TEST(GameProfile, TheStoredProfileSurvivesRestartsAndAFailedSave)
{
    const tProfileTree tree;
    tStoredProfile stored;
    stored.mMusic = 55;
    stored.mBrightness = 42;
    stored.mOriginalTokens = 7;
    stored.mTokens = 9;
    stored.mGameVar = "Runs";
    stored.mGameVarValue = 3;
    tree.fStore(fProfileFile(fArchive(stored)));
    const std::string readLine = fReadLine(55, 42, 9, 7);

    for (int runs = 3; runs <= 4; ++runs)
    {
        SCOPED_TRACE("run reading Runs = " + std::to_string(runs));
        const TestSupport::tChildResult result = tree.fRunTwoSeconds();
        fExpectRead(result.mErrors, readLine, runs);
        EXPECT_EQ(fLinesWith(result.mErrors, {"Warning: the "}), 0) << result.mErrors;
        tLeadingFields fields;
        ASSERT_TRUE(fReadLeadingFields(fArchiveOfFile(fFileBytes(tree.fProfilePath())), fields));
        EXPECT_EQ(fields.mVersion, 24);
        EXPECT_EQ(fields.mMusic, 55);
        EXPECT_EQ(fields.mSfx, 100);
        EXPECT_EQ(fields.mBrightness, 42);
        EXPECT_EQ(fields.mOriginalTokens, 7u);
        EXPECT_EQ(fields.mTokens, 9u);
        EXPECT_EQ(fFileNames(tree.fStorage()), std::set<std::string>{"profile"});
    }

    const std::string saved = fFileBytes(tree.fProfilePath());
    tree.fWrite("failsave.ini", "Debug_Profile_FailSaveWrites = 1\n");
    // The failed save is told whether it ended among the frames (ten seconds of them leave it
    // time to) or was still under way as they ended (the game ends with the change: the
    // shutdown waits for the save).
    for (const bool exitOnTheChange : {false, true})
    {
        SCOPED_TRACE(exitOnTheChange ? "the run whose save stops half-way as the game ends"
                                     : "the run whose save stops half-way among its frames");
        tree.fExitOnTheChange(exitOnTheChange);
        const TestSupport::tChildResult result =
            tree.fRun({"GAVROLT_HEADLESS_FAST_FRAMES=1", "GAVROLT_HEADLESS_CLOSE_FRAMES=600"});
        EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        fExpectRead(result.mErrors, readLine, 5);
        EXPECT_EQ(fLinesWith(result.mErrors, {"Warning: the profile could not be saved"}), 1)
            << result.mErrors;
        EXPECT_EQ(fFileBytes(tree.fProfilePath()), saved);
        EXPECT_EQ(fFileNames(tree.fStorage()), std::set<std::string>{"profile"});
    }
    fs::remove(tree.fRoot() / "failsave.ini");
    tree.fExitOnTheChange(false);
    const TestSupport::tChildResult result = tree.fRunTwoSeconds();
    fExpectRead(result.mErrors, readLine, 5);
}

// A stored file that does not load is kept aside, byte for byte, under a name no earlier copy
// holds, and named in one warning; the run goes on with a new profile, saved in its place, which
// the front end changes and the next run loads.
TEST(GameProfile, AStoredProfileThatDoesNotLoadIsKeptAsideAndLogged)
{
    const tProfileTree tree;
    tStoredProfile stored;
    stored.mMusic = 55;
    stored.mGameVar = "Runs";
    stored.mGameVarValue = 3;
    std::string flipped = fProfileFile(fArchive(stored));
    flipped[20] = static_cast<char>(flipped[20] ^ 0x04);
    tStoredProfile older = stored;
    older.mVersion = 23;
    const struct
    {
        const char* mWhat;
        std::string mFile;
        const char* mWhy;
    } cases[] = {
        {"a flipped bit", flipped, "is damaged (its check byte does not match)"},
        {"version 23", fProfileFile(fArchive(older)), "is of an older version"},
        {"format word 10", fProfileFile(fArchive(stored), 10), "is not framed as a profile"},
    };
    std::set<std::string> names = {"profile"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        tree.fStore(c.mFile);
        const TestSupport::tChildResult result = tree.fRunTwoSeconds();
        const std::string aside =
            kept.empty() ? "profile.damaged" : "profile.damaged." + std::to_string(kept.size() + 1);
        EXPECT_EQ(fLinesWith(result.mErrors, {"Warning: the stored profile ", c.mWhy, "; it is kept as \"",
                                              aside.c_str(), "\" and a new profile is used"}),
                  1)
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Warning: "}),
                  1 + fLinesWith(result.mErrors, {"Warning: preloading"}))
            << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"Profile read from storage:"}), 0) << result.mErrors;
        kept.push_back({aside, c.mFile});
        names.insert(aside);
        EXPECT_EQ(fFileNames(tree.fStorage()), names);
        for (const auto& [name, bytes] : kept)
        {
            EXPECT_EQ(fFileBytes(tree.fStorage() / name), bytes) << name;
        }
        // In its place a new profile.
        tLeadingFields fields;
        ASSERT_TRUE(fReadLeadingFields(fArchiveOfFile(fFileBytes(tree.fProfilePath())), fields));
        EXPECT_EQ(fields.mVersion, 24);
        EXPECT_EQ(fields.mMusic, 100);
        EXPECT_EQ(fields.mBrightness, 30);
        EXPECT_EQ(fields.mTokens, 0u);
    }
    const TestSupport::tChildResult result = tree.fRunTwoSeconds();
    fExpectRead(result.mErrors, fReadLine(100, 30, 0, 0), 1);
    EXPECT_EQ(fFileNames(tree.fStorage()), names);
}
// The text without its blanks and CDATA marks, so that a search depends neither on the
// writer's indentation nor on whether it wrote an element's text as a CDATA section.
std::string fWithoutBlanks(const std::string& text)
{
    std::string out;
    for (const char c : text)
    {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        {
            out += c;
        }
    }
    for (const std::string_view mark : {std::string_view("<![CDATA["), std::string_view("]]>")})
    {
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
        {
            out.erase(at, mark.size());
        }
    }
    return out;
}

// A player's key bindings are the data tree's defaults with the user's own file read over them,
// and what the player then holds is written back to that file at once: every one of the 7
// control profiles' 70 actions in each device's list.
TEST(GameProfile, TheUsersKeyBindingsFileIsReadOverTheDefaultsAndWrittenBack)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const fs::path file =
        tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "keybindings.xml";
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
           "<ekrkeybindings><Version>1</Version><Keyboard "
           "count=\"1\"><i><ControlProfile>ProfileUI</ControlProfile>"
           "<Name>MENU_CANCEL</Name><Key>K</Key></i></Keyboard></ekrkeybindings>\n";
    const TestSupport::tChildResult result = tree.fRun();
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;

    const std::string saved = fWithoutBlanks(fFileBytes(file));
    const std::string entry = "<i><ControlProfile>ProfileUI</ControlProfile><Name>";
    EXPECT_NE(saved.find(entry + "MENU_CANCEL</Name><Key>K</Key></i>"), std::string::npos)
        << "the user's own";
    EXPECT_NE(saved.find(entry + "MENU_ACCEPT</Name><Key>RETURN</Key></i>"), std::string::npos)
        << "a default";
    EXPECT_NE(saved.find(entry + "MENU_ACCEPT</Name><Key>A</Key></i>"), std::string::npos)
        << "the pad's default";
    std::size_t lists = 0;
    for (std::size_t at = saved.find("count=\"490\""); at != std::string::npos;
         at = saved.find("count=\"490\"", at + 1))
    {
        ++lists;
    }
    EXPECT_EQ(lists, 3u) << "the gamepad's, the keyboard's and the mouse's lists\n" << saved.substr(0, 400);
    std::size_t entries = 0;
    for (std::size_t at = saved.find("<i>"); at != std::string::npos; at = saved.find("<i>", at + 1))
    {
        ++entries;
    }
    EXPECT_EQ(entries, 3u * 490u + 7u) << "and the 7 profiles' mouse settings";
}

// Two games started at once on one user folder both read the key-bindings file and write back
// what their players hold: each start reads the file whole, the old text or the new, never a
// part another start is writing (the file is written beside it and renamed into place, and a
// file that already holds the bindings is not written again). The user's short file is put back
// before each pair, so that each pair has a file to rewrite.
TEST(GameProfile, TwoGamesStartingAtOnceOnOneUserFolderNeverReadATornBindingsFile)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    const fs::path file =
        tree.fTree() / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist" / "keybindings.xml";
    const std::string shortFile =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
        "<EkrKeyBindings><Version>1</Version><Keyboard count=\"1\"><i><ControlProfile>"
        "ProfileUI</ControlProfile><Name>MENU_CANCEL</Name><Key>K</Key></i></Keyboard>"
        "</EkrKeyBindings>\n";
    for (int pair = 0; pair < 20; ++pair)
    {
        SCOPED_TRACE("pair " + std::to_string(pair));
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << shortFile;
        std::future<TestSupport::tChildResult> other =
            std::async(std::launch::async, [&tree] { return tree.fRun(); });
        const TestSupport::tChildResult one = tree.fRun();
        const TestSupport::tChildResult two = other.get();
        for (const TestSupport::tChildResult* run : {&one, &two})
        {
            EXPECT_EQ(run->fExitCode(), 0) << run->mErrors;
            EXPECT_EQ(fLinesWith(run->mErrors, {"is no bindings document"}), 0) << run->mErrors;
        }
        EXPECT_NE(fWithoutBlanks(fFileBytes(file)).find("<Name>MENU_CANCEL</Name><Key>K</Key>"),
                  std::string::npos)
            << "the user's own binding is kept";
    }
}

// The boss field's row of the level table names the store's token pack offer (DevTokens, one
// pack of 100 tokens) as its reward: a joined player whose run the bots win gets nothing the
// first time, and 100 tokens more at each win after it, saved with the profile. Every win also
// gives what the first gave (the same match, the same medal): the first run's gain, plus 100.
TEST(GameProfile, TheBossFieldWonAgainGivesItsRewardOffersTokensAtEachWinAfterTheFirst)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cNoDrawing);
    const fs::path profile = tree.fTree() / "user" / "steam-remote" / "profile";
    std::uint32_t firstGain = 0;
    std::uint32_t before = 0;
    for (int win = 1; win <= 3; ++win)
    {
        SCOPED_TRACE("win " + std::to_string(win));
        const TestSupport::tChildResult result = tree.fRunWith(
            {"--headless", "--fast", "--level", "proving_boss"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
        ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
        ASSERT_TRUE(result.mOutput.starts_with("won ")) << result.mOutput << result.mErrors;
        EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
        tLeadingFields fields;
        ASSERT_TRUE(fReadLeadingFields(fArchiveOfFile(fFileBytes(profile)), fields));
        if (win == 1)
        {
            firstGain = fields.mTokens;
            EXPECT_EQ(fLinesWith(result.mErrors, {"Level won again"}), 0) << result.mErrors;
        }
        else
        {
            EXPECT_EQ(fields.mTokens, before + firstGain + 100u);
            EXPECT_EQ(fLinesWith(result.mErrors, {"Level won again: its reward offer DevTokens is given; the "
                                                  "player's tokens: ",
                                                  (std::to_string(fields.mTokens) + ".").c_str()}),
                      1)
                << result.mErrors;
        }
        before = fields.mTokens;
    }
}
} // namespace
} // namespace GameTests
