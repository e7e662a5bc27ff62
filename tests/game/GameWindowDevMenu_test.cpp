// The dev menu a person opens in the game's window (C held, then Esc) on an X display of its own
// (Xvfb; skipped when it cannot start): its panel drawn over the level down the left of the
// window, the bar behind the selected row moved by the arrows, and a variable changed from it
// (the statistics overlay's switch, whose overlay then shows beside the panel).

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace DevMenuWindowTests
{
using namespace GameTests;

using GameWindowDevMenu = tWindowTest;

constexpr int cWidth = 640;
constexpr int cHeight = 360;
// The 2-D layer's 1280 x 720 space stretched over the window.
constexpr double cScale = cWidth / 1280.0;

// The panel on the 1280 x 720 layer: at the viewport's safe corner (5 % in: 64, 36), 300 wide,
// the safe height (648) high; the list's rows start below the path line, its two margins of 10
// and the dev font's line (16): at 36 + 10 + 16 + 10.
constexpr double cPanelLeft = 64.0;
constexpr double cPanelTop = 36.0;
constexpr double cPanelWidth = 300.0;
constexpr double cPanelHeight = 648.0;
constexpr double cLineHeight = 16.0;
constexpr double cListTop = cPanelTop + 10.0 + cLineHeight + 10.0;

// A colour at an alpha over what was there.
tRgb fOver(const tRgb& under, double red, double green, double blue, double alpha)
{
    const auto mix = [alpha](int below, double above)
    { return static_cast<int>(alpha * above * 255.0 + (1.0 - alpha) * below + 0.5); };
    return {mix(under.mRed, red), mix(under.mGreen, green), mix(under.mBlue, blue)};
}
// The background (0.2, 0.2, 0.2 at 0.7) over the scene.
tRgb fBackground(const tRgb& scene)
{
    return fOver(scene, 0.2, 0.2, 0.2, 0.7);
}
// The highlight bar (0, 0, 0.25 at 0.5) over the background.
tRgb fBar(const tRgb& scene)
{
    return fOver(fBackground(scene), 0.0, 0.0, 0.25, 0.5);
}

std::optional<tFrame> fRead(const fs::path& path)
{
    tFrame frame;
    std::string error;
    if (path.empty() || !fReadPngFrame(path, frame, error) || frame.mWidth != cWidth ||
        frame.mHeight != cHeight)
    {
        return std::nullopt;
    }
    return frame;
}

// The share of the layer box's pixels (left, top, right, bottom) whose colour in `shown` is what
// `expected` makes of the same pixel in `scene`.
template <typename tExpected>
double fShareLike(const tFrame& scene, const tFrame& shown, double left, double top, double right,
                  double bottom, const tExpected& expected)
{
    int like = 0;
    int all = 0;
    for (int y = static_cast<int>(top * cScale + 1); y < static_cast<int>(bottom * cScale - 1); ++y)
    {
        for (int x = static_cast<int>(left * cScale + 1); x < static_cast<int>(right * cScale - 1); ++x)
        {
            const auto px = static_cast<std::uint32_t>(x);
            const auto py = static_cast<std::uint32_t>(y);
            like += fNear(shown.fAt(px, py), expected(scene.fAt(px, py)), 8) ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(like) / all;
}

// The right margin of the panel (no text reaches it: values end 10 inside the edge) on the
// list's row, and on a stretch of rows further down.
double fRowLooks(const tFrame& scene, const tFrame& shown, int row, bool bar)
{
    const double top = cListTop + row * cLineHeight;
    return bar ? fShareLike(scene, shown, cPanelLeft + cPanelWidth - 9, top, cPanelLeft + cPanelWidth,
                            top + cLineHeight, fBar)
               : fShareLike(scene, shown, cPanelLeft + cPanelWidth - 9, top, cPanelLeft + cPanelWidth,
                            top + cLineHeight, fBackground);
}

// The dump the option file asked for at start-up ("name<tab>values" a line), by name.
struct tDumpEntry
{
    std::string mName;
    int mRows = 0;
};
std::vector<tDumpEntry> fReadDump(const fs::path& tree)
{
    std::vector<tDumpEntry> entries;
    std::error_code error;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(tree, error))
    {
        if (file.path().filename() != "dev_menu_dump.txt")
        {
            continue;
        }
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);)
        {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos)
            {
                continue;
            }
            const std::string values = line.substr(tab + 1);
            int rows = values.empty() ? 0 : 1;
            for (std::size_t at = values.find(", "); at != std::string::npos; at = values.find(", ", at + 2))
            {
                ++rows;
            }
            entries.push_back({line.substr(0, tab), rows});
        }
    }
    return entries;
}

std::string fLower(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
std::vector<std::string> fWords(const std::string& name)
{
    std::vector<std::string> words;
    std::istringstream in(name);
    for (std::string word; std::getline(in, word, '_');)
    {
        words.push_back(fLower(word));
    }
    return words;
}

// The menu's rows in the folder of the path (lower-case words): its sub-folders by name, then
// its variables' rows by leaf name; the row of `leaf` (a sub-folder's or a variable's name).
int fRowOf(const std::vector<tDumpEntry>& dump, const std::vector<std::string>& path, const std::string& leaf)
{
    std::vector<std::string> folders;
    std::map<std::string, int> variables;
    for (const tDumpEntry& entry : dump)
    {
        const std::vector<std::string> words = fWords(entry.mName);
        if (words.size() <= path.size() || !std::equal(path.begin(), path.end(), words.begin()))
        {
            continue;
        }
        if (words.size() == path.size() + 1)
        {
            variables[words.back()] += entry.mRows;
        }
        else if (std::find(folders.begin(), folders.end(), words[path.size()]) == folders.end())
        {
            folders.push_back(words[path.size()]);
        }
    }
    std::sort(folders.begin(), folders.end());
    const auto folder = std::find(folders.begin(), folders.end(), leaf);
    if (folder != folders.end())
    {
        return static_cast<int>(folder - folders.begin());
    }
    int row = static_cast<int>(folders.size());
    for (const auto& [name, rows] : variables)
    {
        if (name == leaf)
        {
            return row;
        }
        row += rows;
    }
    return -1;
}

// The statistics overlay's text (0.75, 0.75, 1 at 0.75 over the scene) right of the open panel:
// its pixels bluer than red and green, which the level's tan ground, green, black and white
// texts are not (143, 143, 191 over black; a third of that where a glyph covers a third of a pixel).
int fOverlayPixels(const tFrame& frame)
{
    int count = 0;
    for (auto y = static_cast<std::uint32_t>(cPanelTop * cScale); y < cHeight; ++y)
    {
        for (auto x = static_cast<std::uint32_t>((cPanelLeft + cPanelWidth + 10) * cScale); x < cWidth; ++x)
        {
            const tRgb& pixel = frame.fAt(x, y);
            count += pixel.mBlue >= 40 && pixel.mBlue - std::max(pixel.mRed, pixel.mGreen) >= 12 ? 1 : 0;
        }
    }
    return count;
}

// C held cycles the players' camera; Esc then opens the panel over the level: its background is
// the grey at 0.7 over what the level showed there with C held, the bar the dark blue at 0.5 over
// that on the selected row (the root's one variable after its folders), and nothing changes right
// of the panel's 300 units. Down wraps the bar to the first row. The rows of the folders Debug and
// Stats, and of the variable Render in it, are counted from the dump of every variable the option
// file has the program write at its start; Return opens the folders (and flips the pause twice),
// Right turns the statistics overlay on, and its text shows beside the panel.
TEST_F(GameWindowDevMenu, ThePanelShowsOverTheLevelAndItsArrowsAndEditsWork)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini",
                "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects + "DevMenu_Dump = \"now\"\n");
    fs::path closed;
    fs::path open;
    fs::path moved;
    fs::path beforeEdit;
    fs::path edited;
    int rootFolders = -1;
    int debug = -1;
    int stats = -1;
    int render = -1;
    bool navigated = false;
    const tWindowedDevLevel match =
        fPlayTheDevLevelInAWindow(xvfb, tree, cWidth, cHeight, 5,
                                  [&](const tAtTheWindow& person)
                                  {
                                      const std::vector<tDumpEntry> dump = fReadDump(tree.fTree());
                                      rootFolders = fRowOf(dump, {}, "pelmomode");
                                      debug = fRowOf(dump, {}, "debug");
                                      stats = fRowOf(dump, {"debug"}, "stats");
                                      render = fRowOf(dump, {"debug", "stats"}, "render");
                                      person.fDo({"keydown", "c"});
                                      person.fWaitFrames(90);
                                      closed = fNewestFrame(person.fFolder());
                                      person.fKey("Escape");
                                      person.fWaitFrames(10);
                                      open = fNewestFrame(person.fFolder());
                                      person.fKey("Down");
                                      person.fWaitFrames(10);
                                      moved = fNewestFrame(person.fFolder());
                                      person.fDo({"keyup", "c"});
                                      if (debug < 0 || stats < 0 || render < 0)
                                      {
                                          return;
                                      }
                                      const auto go = [&](int to)
                                      {
                                          for (int row = 0; row < to; ++row)
                                          {
                                              person.fKey("Down");
                                          }
                                      };
                                      // Each folder opened for the first time starts at its first row.
                                      go(debug);
                                      person.fKey("Return");
                                      go(stats);
                                      person.fKey("Return");
                                      go(render);
                                      person.fWaitFrames(10);
                                      beforeEdit = fNewestFrame(person.fFolder());
                                      person.fKey("Right");
                                      person.fWaitFrames(10);
                                      edited = fNewestFrame(person.fFolder());
                                      navigated = true;
                                  });
    const TestSupport::tChildResult& result = match.mResult;
    ASSERT_TRUE(match.mWindow) << "no window\n" << result.mErrors;
    ASSERT_TRUE(match.mHud) << "the level's HUD never showed\n" << result.mErrors;
    EXPECT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_EQ(fLinesWith(result.mErrors, {"rror"}), 0) << result.mErrors;
    ASSERT_GT(rootFolders, 1) << "the dump names the root's variable PelmoMode";

    const std::optional<tFrame> scene = fRead(closed);
    const std::optional<tFrame> shown = fRead(open);
    const std::optional<tFrame> down = fRead(moved);
    ASSERT_TRUE(scene && shown && down) << closed << " " << open << " " << moved;
    // The list shows 36 rows below the first; the selection is the last of them or above.
    const int barRow = std::min(rootFolders, 36);
    // Most of each box is as computed: units may walk through a few of its pixels.
    EXPECT_GE(fRowLooks(*scene, *shown, barRow, true), 0.8) << "the bar on the selected row";
    EXPECT_GE(fRowLooks(*scene, *shown, 0, false), 0.8) << "the first row is the background's";
    EXPECT_GE(fRowLooks(*scene, *shown, barRow - 1, false), 0.8) << "so is the row above the bar";
    // Below the last row shown (T + 37 rows) to the panel's foot.
    EXPECT_GE(fShareLike(*scene, *shown, cPanelLeft, cListTop + 37 * cLineHeight + 2,
                         cPanelLeft + cPanelWidth, cPanelTop + cPanelHeight, fBackground),
              0.8)
        << "the panel's foot, below the rows";
    EXPECT_GE(fShareLike(*scene, *shown, cPanelLeft + cPanelWidth + 2, cPanelTop,
                         cPanelLeft + cPanelWidth + 40, cPanelTop + cPanelHeight,
                         [](const tRgb& pixel) { return pixel; }),
              0.8)
        << "right of the panel the level shows as it was";
    EXPECT_GE(fRowLooks(*scene, *down, 0, true), 0.8) << "Down past the last row wraps the bar to the first";
    EXPECT_GE(fRowLooks(*scene, *down, barRow, false), 0.8) << "and leaves the row it was on";

    ASSERT_TRUE(navigated) << "the dump names no Debug_Stats_Render";
    const std::optional<tFrame> plain = fRead(beforeEdit);
    const std::optional<tFrame> overlay = fRead(edited);
    ASSERT_TRUE(plain && overlay) << beforeEdit << " " << edited;
    EXPECT_LT(fOverlayPixels(*plain), 200) << "no statistics before";
    EXPECT_GE(fOverlayPixels(*overlay), 800) << "Right on Debug_Stats_Render turned the statistics on";
}
} // namespace DevMenuWindowTests
