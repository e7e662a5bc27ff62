#pragma once

// What the tests of the game program share: a tree of its own for each run (the program in
// "<tree>/bin", its game root in "<tree>/game/pcdx11", its user folder in "<tree>/user"), the
// program's runs in it, readings of what it wrote, and the sample tree's tables with cells
// changed.

#include "pakbuild/PackageBuilder.hpp"
#include "platform/gfx/ImageFile.hpp"
#include "scriptc/ScriptCompiler.hpp"
#include "support/ChildProcess.hpp"
#include "support/TempFolder.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace GameTests
{
namespace fs = std::filesystem;

// The number of lines of the text that hold every one of the parts.
inline int fLinesWith(const std::string& text, std::initializer_list<const char*> parts)
{
    int count = 0;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line(text.data() + start, end - start);
        bool all = true;
        for (const char* part : parts)
        {
            all = all && line.find(part) != std::string_view::npos;
        }
        count += all ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// The game time of the run as the program's last line tells it; -1 without that line.
inline double fStoppedAfter(const std::string& text)
{
    const std::size_t at = text.find("Gavrolt: Dellquist stopped after ");
    double seconds = -1.0;
    if (at != std::string::npos)
    {
        std::sscanf(text.c_str() + at, "Gavrolt: Dellquist stopped after %lf", &seconds);
    }
    return seconds;
}

// A table source of the sample tree with cells of one row replaced (column c is cell c + 1, the
// row name coming first).
inline std::string fTableWithCells(const char* file, const std::string& row,
                                   const std::vector<std::pair<std::size_t, std::string>>& cellsByColumn)
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "datatables" / file, std::ios::binary);
    std::string text;
    for (std::string line; std::getline(in, line);)
    {
        if (line.starts_with(row + " "))
        {
            std::vector<std::string> cells;
            std::istringstream cellsIn(line);
            for (std::string cell; std::getline(cellsIn, cell, '|');)
            {
                cells.push_back(cell);
            }
            for (const auto& [column, value] : cellsByColumn)
            {
                cells.resize(std::max(cells.size(), column + 2));
                cells[column + 1] = " " + value + " ";
            }
            line.clear();
            for (std::size_t c = 0; c < cells.size(); ++c)
            {
                line += (c == 0 ? "" : "|") + cells[c];
            }
        }
        text += line + "\n";
    }
    return text;
}

// The compiled table (the bytes of its ".tabb") of a sample table source with cells of one row
// replaced, as fTableWithCells gives it; empty, with a failure, when it does not compile.
inline std::string
fCompiledTableWithCells(const char* file, const std::string& row,
                        const std::vector<std::pair<std::size_t, std::string>>& cellsByColumn)
{
    std::vector<Ekr::u8> image;
    std::string error;
    if (!Ekr::Tools::fCompileTableSource(fTableWithCells(file, row, cellsByColumn), image, error))
    {
        ADD_FAILURE() << file << ": " << error;
        return std::string();
    }
    return std::string(image.begin(), image.end());
}

// The sample's table of the file without its row of the key, compiled; empty, after a failure
// reported to the test, when it does not compile.
inline std::string fCompiledTableWithoutRow(const char* file, const std::string& row)
{
    std::istringstream in(fTableWithCells(file, row, {}));
    std::string text;
    for (std::string line; std::getline(in, line);)
    {
        text += line.starts_with(row + " ") ? "" : line + "\n";
    }
    std::vector<Ekr::u8> image;
    std::string error;
    if (!Ekr::Tools::fCompileTableSource(text, image, error))
    {
        ADD_FAILURE() << file << ": " << error;
        return std::string();
    }
    return std::string(image.begin(), image.end());
}

// The sample's units table with the dev level's goal box given 1000 hit points in each of its
// states, so that no wave makes it fall, compiled; empty, with the compiler's error, when it does
// not compile.
inline std::string fSturdyDevGoalBoxUnits(std::string& error)
{
    std::vector<Ekr::u8> units;
    if (!Ekr::Tools::fCompileTableSource(
            fTableWithCells("unitsshared.tab", "DEV_GOALBOX",
                            {{18, "1000"}, {19, "1000"}, {20, "1000"}, {21, "1000"}, {22, "1000"}}),
            units, error))
    {
        return std::string();
    }
    return std::string(units.begin(), units.end());
}

// An option line for runs with a player's view whose checks read no more of its pictures than
// the HUD, the menus and where things show (the window tests, the HUD's saved frames), or none:
// the view's post effects (the HDR chain, with its luminance pass into a fixed 1024 x 1024
// target, its bloom and tone map, and the passes after it) are more than half of what a
// software-drawn frame of the view costs, and none of those checks reads what they change. The
// world is still drawn and lit, with its shadows, and the HUD over it. The frames tests, which
// read the lit colours, choose their own; the first window test and the aim test draw them all.
// A run of fast frames runs the same frames in the same game time; a run in real time keeps up
// more easily.
inline const std::string cWithoutPostEffects = "Renderer_Settings_RenderPostEffects = 0\n";

// The options of runs that check the match, not its pictures: the world, its shadows and post
// effects are not drawn, which is most of a headless frame's time.
inline const std::string cNoDrawing = "Renderer_Settings_RenderWorld = 0\n"
                                      "Renderer_Settings_RenderShadowmaps = 0\n"
                                      "Renderer_Settings_RenderPostEffects = 0\n";

// A copy of the program (a hard link where the file system allows) in a tree of its own below
// the working folder, which is in the build tree with the program, removed at the end: the
// development program, whose test hooks the tests use, or another (the shipped program).
class tGameTree
{
public:
    explicit tGameTree(bool withRoot = true, const char* program = GAV_GAME_PROGRAM)
    {
        fs::create_directories(mTree / "bin");
        std::error_code error;
        fs::create_hard_link(program, mTree / "bin" / "gavrolt", error);
        if (error)
        {
            fs::copy_file(program, mTree / "bin" / "gavrolt");
        }
        if (withRoot)
        {
            fs::create_directories(fRoot());
        }
        // The program keeps its user folder in the tree, never in the user's own data folder;
        // it draws on the machine's software OpenGL into a small window without shadows, so that
        // a run costs little processor time.
        const fs::path userFolder = fUserFolder();
        fs::create_directories(userFolder);
        std::ofstream(userFolder / "gfxSettings.xml", std::ios::binary)
            << "<Settings><display xres=\"320\" yres=\"180\" fullscreen=\"0\" vsync=\"0\"/>"
               "<rendering shadowQuality=\"0\" ssao=\"0\"/></Settings>\n";
    }
    const fs::path& fTree() const { return mTree; }
    // The program's user folder, where its settings and logs go.
    fs::path fUserFolder() const { return mTree / "user" / "gavrolt" / "drives" / "l" / "gavrolt dellquist"; }
    fs::path fRoot() const { return mTree / "game" / "pcdx11"; }
    void fWrite(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories((fRoot() / name).parent_path());
        std::ofstream(fRoot() / name, std::ios::binary) << bytes;
    }
    void fWritePackage(const std::string& name, const std::vector<Ekr::pak::tSourceFile>& files) const
    {
        std::string error;
        const std::vector<Ekr::u8> bytes = Ekr::pak::fBuildPackage(files, {}, error);
        ASSERT_FALSE(bytes.empty()) << error;
        fWrite(name, std::string(bytes.begin(), bytes.end()));
    }
    // A run of the program in the tree with the arguments, and the environment settings added to
    // the test's: SDL's silent audio driver, unless the test names one (the machine's sound
    // device, or its absence, changes nothing a test sees), and the tree's user folder.
    TestSupport::tChildRun fProgramRun(std::vector<std::string> arguments,
                                       std::vector<std::string> environment) const
    {
        TestSupport::tChildRun run;
        run.mProgram = (mTree / "bin" / "gavrolt").string();
        run.mArguments = std::move(arguments);
        // A run of seconds of game time, whose frames a loaded machine (or a sanitizer) can make
        // many times slower: it may run until shortly before the test's own time limit.
        const std::pair<std::string, std::string> defaults[] = {
            {"SDL_AUDIODRIVER=", "dummy"}, {"XDG_DATA_HOME=", (mTree / "user").string()}};
        for (const auto& [name, value] : defaults)
        {
            if (std::none_of(environment.begin(), environment.end(),
                             [&prefix = name](const std::string& setting)
                             { return setting.starts_with(prefix); }))
            {
                environment.push_back(name + value);
            }
        }
        run.mEnvironment = std::move(environment);
        return run;
    }
    // A headless run (whatever display the machine has), optionally asked to stop at once.
    TestSupport::tChildResult fRun(std::vector<std::string> environment = {"GAVROLT_HEADLESS_CLOSE_FRAMES=3"},
                                   bool terminate = false) const
    {
        TestSupport::tChildRun run = fProgramRun({"--headless"}, std::move(environment));
        if (terminate)
        {
            // Sent at once; it waits, blocked, for the program's own handler.
            run.mBlockedSignals = {SIGTERM};
            run.mWhileRunning = [](pid_t pid) { ::kill(pid, SIGTERM); };
        }
        return TestSupport::fRunChild(run);
    }
    TestSupport::tChildResult fRunWith(std::vector<std::string> arguments,
                                       std::vector<std::string> environment = {}) const
    {
        return TestSupport::fRunChild(fProgramRun(std::move(arguments), std::move(environment)));
    }

    // The sample tree the build compiled, as the root, with the front end's script replaced by one
    // that never asks for the development level: the front end stays, and so does its picture
    // (the full-bright crate before the camera, nothing else). `andThen` is script the front end
    // runs after it has made its level logic.
    void fCopySampleTreeStayingInTheFrontEnd(const std::string& andThen = "") const
    {
        fs::copy(GAV_SAMPLE_DATA_ROOT, fRoot(), fs::copy_options::recursive);
        fStayInTheFrontEnd(andThen);
    }
    // The front end's script of the copied tree replaced so again, with another `andThen`.
    void fStayInTheFrontEnd(const std::string& andThen) const
    {
        const std::string script = "//@import gameflags.nut\n"
                                   "//@standard 0 OnFrontEndCreate\n"
                                   "function OnFrontEndCreate(entity) { entity.Logic = LevelLogic()\n" +
                                   andThen + " }\n";
        std::vector<Ekr::u8> image;
        std::string error;
        ASSERT_TRUE(Ekr::Tools::fCompileScriptSource(script, "frontend.nut", {}, image, error)) << error;
        fs::remove(fRoot() / "levels/frontend/frontend.nutb");
        fWrite("levels/frontend/frontend.nutb", std::string(image.begin(), image.end()));
    }

private:
    const TestSupport::tTempFolder mTemp{"game-tree", fs::current_path()};
    const fs::path mTree = mTemp.fPath();
};

// Frames as the program saved them or the display showed them: 8-bit colour, top row first.
struct tRgb
{
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    bool operator<(const tRgb& other) const
    {
        return std::tie(mRed, mGreen, mBlue) < std::tie(other.mRed, other.mGreen, other.mBlue);
    }
};

inline bool fNear(const tRgb& a, const tRgb& b, int tolerance)
{
    return std::abs(a.mRed - b.mRed) <= tolerance && std::abs(a.mGreen - b.mGreen) <= tolerance &&
           std::abs(a.mBlue - b.mBlue) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& stream, const tRgb& colour)
{
    return stream << "(" << colour.mRed << ", " << colour.mGreen << ", " << colour.mBlue << ")";
}

// The pixels of a frame that is gone, kept for the next frame read in the thread: a frame's
// pixels are megabytes, which the sanitizers' allocator maps afresh for each new block (every
// page faulted in again), and the window tests read hundreds of frames while they wait.
inline std::vector<tRgb>& fSparePixels()
{
    static thread_local std::vector<tRgb> spare;
    return spare;
}

struct tFrame
{
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<tRgb> mPixels;

    tFrame() = default;
    tFrame(const tFrame&) = default;
    tFrame(tFrame&&) = default;
    tFrame& operator=(const tFrame&) = default;
    tFrame& operator=(tFrame&&) = default;
    ~tFrame()
    {
        if (mPixels.capacity() > fSparePixels().capacity())
        {
            fSparePixels().swap(mPixels);
        }
    }

    const tRgb& fAt(std::uint32_t x, std::uint32_t y) const { return mPixels[y * mWidth + x]; }
    int fPixelsNear(const tRgb& colour, int tolerance) const
    {
        return static_cast<int>(std::count_if(mPixels.begin(), mPixels.end(),
                                              [&](const tRgb& pixel)
                                              { return fNear(pixel, colour, tolerance); }));
    }
    // The four corners.
    std::vector<tRgb> fCorners() const
    {
        return {fAt(0, 0), fAt(mWidth - 1, 0), fAt(0, mHeight - 1), fAt(mWidth - 1, mHeight - 1)};
    }
};

// A PNG file's pixels (through the image reader the textures use); false with the reason.
// The window tests read hundreds of frames while they wait, and test code is built without the
// optimiser: the file is read in one piece and the pixels written in place, not a byte or a pixel
// at a time through the containers' calls (which took half of such a test's processor time).
inline bool fReadPngFrame(const fs::path& path, tFrame& frame, std::string& error)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::string bytes;
    if (file)
    {
        bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0)));
        file.seekg(0);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    }
    Platform::D3d11::ImageFile::tImage image;
    if (!Platform::D3d11::ImageFile::fReadPng(bytes.data(), bytes.size(), image, error))
    {
        return false;
    }
    // Read images are B8G8R8A8.
    frame.mWidth = image.mWidth;
    frame.mHeight = image.mHeight;
    const std::vector<std::uint8_t>& texels = image.mSubresources.at(0);
    const std::size_t count = texels.size() / 4;
    // Every pixel is written below: the spare block's old pixels may stay until then.
    if (frame.mPixels.capacity() < count)
    {
        frame.mPixels.swap(fSparePixels());
    }
    frame.mPixels.resize(count);
    tRgb* out = frame.mPixels.data();
    const std::uint8_t* in = texels.data();
    for (std::size_t i = 0; i < count; ++i, in += 4)
    {
        out[i].mRed = in[2];
        out[i].mGreen = in[1];
        out[i].mBlue = in[0];
    }
    return true;
}

// The colours of the crate's texture in the sample tree's sources: the crate is drawn full
// bright, so a frame that shows it shows these colours as they are.
inline std::set<tRgb> fCrateColours()
{
    tFrame texture;
    std::string error;
    EXPECT_TRUE(fReadPngFrame(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels/props/crate_d.png", texture, error))
        << error;
    return {texture.mPixels.begin(), texture.mPixels.end()};
}

// The colour the screen clears its back buffer to before anything is drawn: black.
constexpr tRgb cClearColour{0, 0, 0};
} // namespace GameTests
