#pragma once

// What the tests of the HUD share: the display objects of a movie source of the sample tree (their
// places on the 1280 x 720 stage, their parents' places added), the texts a saved frame shows in
// them read against FreeType's own layout of the expected text (DejaVu Sans, the font the movies
// draw in), and the sample dev level's places and the players' strategy camera as the sample
// tree ships it.

#include "GameTree.hpp"
#include "StageFit.hpp"
#include "support/TableSource.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
// A display object of a movie source: its kind ("textfield", "button", ...), its place on the
// stage, its size, its text's size, alignment (0 left, 1 centre, 2 right) and colour, a button's
// up and over looks, the display path of its parent, and a text field's own text (a string id
// where it translates).
struct tMovieObject
{
    std::string mKind;
    double mX = 0.0;
    double mY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;
    double mSize = 0.0;
    int mAlign = 0;
    tRgb mColour;
    tRgb mUp;
    tRgb mOver;
    std::string mParent;
    std::string mText;
    bool mTranslate = false;
};

inline tRgb fColourOfText(const std::string& text)
{
    const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
    const unsigned long rgb = text.size() > 7 ? value >> 8 : value;
    return {static_cast<int>((rgb >> 16) & 255), static_cast<int>((rgb >> 8) & 255),
            static_cast<int>(rgb & 255)};
}

// The display objects of "data/gui/flash/<movie>.swfml" by their display paths ("hud.waves").
inline std::map<std::string, tMovieObject> fMovieObjects(const std::string& movie)
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "gui" / "flash" / (movie + ".swfml"));
    std::map<std::string, tMovieObject> objects;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind;
        std::string name;
        words >> kind >> name;
        if (kind != "button" && kind != "textfield" && kind != "clip" && kind != "rect" && kind != "bitmap")
        {
            continue;
        }
        tMovieObject object;
        object.mKind = kind;
        std::string path = name;
        // The quoted text, taken whole before the words are split.
        const std::size_t quoted = line.find("text=\"");
        if (quoted != std::string::npos)
        {
            const std::size_t end = line.find('"', quoted + 6);
            object.mText = line.substr(quoted + 6, end == std::string::npos ? end : end - quoted - 6);
            line.erase(quoted, end == std::string::npos ? end : end - quoted + 1);
            words.str(line);
            words.clear();
            words >> kind >> name;
        }
        for (std::string word; words >> word;)
        {
            const std::size_t equals = word.find('=');
            const std::string key = word.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
            if (key == "x" || key == "y" || key == "w" || key == "h" || key == "size")
            {
                (key == "x"   ? object.mX
                 : key == "y" ? object.mY
                 : key == "w" ? object.mWidth
                 : key == "h" ? object.mHeight
                              : object.mSize) += std::stod(value);
            }
            else if (key == "colour" || key == "fill")
            {
                object.mColour = fColourOfText(value);
            }
            else if (key == "up" || key == "over")
            {
                (key == "up" ? object.mUp : object.mOver) = fColourOfText(value);
            }
            else if (key == "align")
            {
                object.mAlign = value == "right" ? 2 : value == "centre" ? 1 : 0;
            }
            else if (key == "translate")
            {
                object.mTranslate = true;
            }
            else if (key == "parent" && objects.count(value) != 0)
            {
                object.mX += objects[value].mX;
                object.mY += objects[value].mY;
                object.mParent = value;
                path = value + "." + name;
            }
        }
        objects.emplace(path, object);
    }
    return objects;
}

// Whether the pixel shows the colour at a strength from `minimum` to a little over full: the
// colour times k, each channel within 30, the background it blends with being dark.
inline bool fTinted(const tRgb& pixel, const tRgb& colour, double minimum)
{
    const double dot = pixel.mRed * colour.mRed + pixel.mGreen * colour.mGreen + pixel.mBlue * colour.mBlue;
    const double square =
        colour.mRed * colour.mRed + colour.mGreen * colour.mGreen + colour.mBlue * colour.mBlue;
    const double k = square > 0.0 ? dot / square : 0.0;
    return k >= minimum && k <= 1.1 && std::abs(pixel.mRed - k * colour.mRed) <= 30.0 &&
           std::abs(pixel.mGreen - k * colour.mGreen) <= 30.0 &&
           std::abs(pixel.mBlue - k * colour.mBlue) <= 30.0;
}

// The frames of a run at 640 x 360: the movies' stage shows at half scale from the corner.
constexpr double cStageScale = 0.5;

// A text as FreeType lays it out in a field of the movie at 640 x 360, as the Flash stand-in's
// text layout does (pens by the glyphs' advances and the font's kerning, the first baseline an
// ascender below the field's top, the line shifted by the field's alignment): the coverage of
// each display pixel, 0 to 255.
class tTextLayout
{
public:
    tTextLayout()
    {
        if (FT_Init_FreeType(&mLibrary) != 0)
        {
            mLibrary = nullptr;
            return;
        }
        if (FT_New_Face(mLibrary, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &mFace) != 0)
        {
            mFace = nullptr;
        }
    }
    ~tTextLayout()
    {
        if (mFace != nullptr)
        {
            FT_Done_Face(mFace);
        }
        if (mLibrary != nullptr)
        {
            FT_Done_FreeType(mLibrary);
        }
    }
    tTextLayout(const tTextLayout&) = delete;
    tTextLayout& operator=(const tTextLayout&) = delete;
    bool fReady() const noexcept { return mFace != nullptr; }

    // The width and height a line of the text takes at the font's pixel size: the pen's advance
    // (kerning included) and the font's ascender to its descender.
    std::array<double, 2> fExtent(const std::string& text, unsigned pixels) const
    {
        if (mFace == nullptr)
        {
            return {0.0, 0.0};
        }
        FT_Set_Pixel_Sizes(mFace, 0, pixels);
        double pen = 0.0;
        FT_UInt previous = 0;
        for (const char c : text)
        {
            const FT_UInt glyph =
                FT_Get_Char_Index(mFace, static_cast<FT_ULong>(static_cast<unsigned char>(c)));
            if (FT_HAS_KERNING(mFace) && previous != 0 && glyph != 0)
            {
                FT_Vector delta{};
                FT_Get_Kerning(mFace, previous, glyph, FT_KERNING_DEFAULT, &delta);
                pen += delta.x / 64.0;
            }
            FT_Load_Glyph(mFace, glyph, FT_LOAD_DEFAULT);
            pen += mFace->glyph->advance.x / 64.0;
            previous = glyph;
        }
        return {pen, (mFace->size->metrics.ascender - mFace->size->metrics.descender) / 64.0};
    }

    // The coverage by display pixel (x, y) of the text in the field.
    std::map<std::pair<int, int>, int> fCoverage(const tMovieObject& field, const std::string& text) const
    {
        std::map<std::pair<int, int>, int> coverage;
        if (mFace == nullptr)
        {
            return coverage;
        }
        const auto size = static_cast<FT_UInt>(std::lround(field.mSize * cStageScale));
        FT_Set_Pixel_Sizes(mFace, 0, size);
        const double ascender = mFace->size->metrics.ascender / 64.0;
        const double width = field.mWidth * cStageScale;
        struct tPlaced
        {
            FT_UInt mGlyph;
            double mPen;
        };
        std::vector<tPlaced> line;
        double pen = 0.0;
        FT_UInt previous = 0;
        for (const char c : text)
        {
            const FT_UInt glyph =
                FT_Get_Char_Index(mFace, static_cast<FT_ULong>(static_cast<unsigned char>(c)));
            if (FT_HAS_KERNING(mFace) && previous != 0 && glyph != 0)
            {
                FT_Vector delta{};
                FT_Get_Kerning(mFace, previous, glyph, FT_KERNING_DEFAULT, &delta);
                pen += delta.x / 64.0;
            }
            line.push_back({glyph, pen});
            FT_Load_Glyph(mFace, glyph, FT_LOAD_DEFAULT);
            pen += mFace->glyph->advance.x / 64.0;
            previous = glyph;
        }
        const double shift = field.mAlign == 0   ? 0.0
                             : field.mAlign == 1 ? std::floor((width - pen) * 0.5)
                                                 : width - pen;
        const double left = std::round(field.mX * cStageScale);
        const double top = std::round(field.mY * cStageScale);
        for (const tPlaced& placed : line)
        {
            if (FT_Load_Glyph(mFace, placed.mGlyph, FT_LOAD_DEFAULT) != 0 ||
                FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
            {
                continue;
            }
            const FT_GlyphSlot slot = mFace->glyph;
            const int x0 = static_cast<int>(left + std::round(shift + placed.mPen)) + slot->bitmap_left;
            const int y0 = static_cast<int>(top + std::round(ascender)) - slot->bitmap_top;
            for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            {
                for (unsigned column = 0; column < slot->bitmap.width; ++column)
                {
                    const int value = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
                    if (value != 0)
                    {
                        coverage[{x0 + static_cast<int>(column), y0 + static_cast<int>(row)}] = value;
                    }
                }
            }
        }
        return coverage;
    }

    // How well the frame shows the text in the field, in its colour: the smaller of the share of
    // the pixels the text covers nearly whole that show the colour (darkened a little at most),
    // and the share of the pixels of the field that show it (within the tolerance) where the text
    // covers them at least a quarter. 1 for a perfect match.
    double fMatch(const tFrame& frame, const tMovieObject& field, const std::string& text,
                  int tolerance) const
    {
        const std::map<std::pair<int, int>, int> coverage = fCoverage(field, text);
        const auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < static_cast<int>(frame.mWidth) &&
                   y < static_cast<int>(frame.mHeight);
        };
        const auto shows = [&](int x, int y)
        {
            return inside(x, y) &&
                   fNear(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                         field.mColour, tolerance);
        };
        // A pixel the text covers nearly whole shows the colour a little darkened by the dark
        // background it blends with at the glyph's edge: the colour times 0.6 to 1.1, within 30.
        const auto tinted = [&](int x, int y)
        {
            return inside(x, y) &&
                   fTinted(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                           field.mColour, 0.6);
        };
        int strong = 0;
        int strongShown = 0;
        for (const auto& [at, value] : coverage)
        {
            if (value >= 200)
            {
                ++strong;
                strongShown += tinted(at.first, at.second) ? 1 : 0;
            }
        }
        int shown = 0;
        int shownCovered = 0;
        for (int y = static_cast<int>(field.mY * cStageScale);
             y < static_cast<int>((field.mY + field.mHeight) * cStageScale); ++y)
        {
            for (int x = static_cast<int>(field.mX * cStageScale);
                 x < static_cast<int>((field.mX + field.mWidth) * cStageScale); ++x)
            {
                if (shows(x, y))
                {
                    ++shown;
                    const auto found = coverage.find({x, y});
                    shownCovered += found != coverage.end() && found->second >= 64 ? 1 : 0;
                }
            }
        }
        if (strong == 0 || shown == 0)
        {
            return 0.0;
        }
        return std::min(static_cast<double>(strongShown) / strong, static_cast<double>(shownCovered) / shown);
    }

    // Of the candidates, the text the field shows best, when it matches well (0.85 or more).
    std::optional<std::string> fBest(const tFrame& frame, const tMovieObject& field,
                                     const std::vector<std::string>& candidates, int tolerance) const
    {
        double best = 0.0;
        std::optional<std::string> found;
        for (const std::string& candidate : candidates)
        {
            const double match = fMatch(frame, field, candidate, tolerance);
            if (match > best)
            {
                best = match;
                found = candidate;
            }
        }
        return best >= 0.85 ? found : std::nullopt;
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// The English texts of the sample tree by id ("string ID TEXT" lines of data/loc/en/text.locml).
inline std::map<std::string, std::string> fEnglishTexts()
{
    return TestSupport::fTextSourceLines(
        (fs::path(GAV_SAMPLE_DATA_SOURCE) / "loc" / "en" / "text.locml").string());
}

// The players' strategy camera as the sample tree ships it, at rest on the dev level: from the
// level's camera point (5, 8, -8), which looks 45 degrees down along +z, at its near placement
// (the distance 32 behind the point it looks at, that point 10 above the ground and its eye 18
// up), the flat direction of the view kept and the point one metre along it: it looks from
// (5, 18, -39.29) at (5, 10, -7.29), with a field of view of 60 degrees over the frame's height,
// its right world -x. Where a world point shows in a frame of that size.
inline std::array<double, 2> fSeenFromTheShippedCamera(double x, double y, double z, int width, int height)
{
    const double lookZ = -8.0 + std::sqrt(0.5);
    const double eye[3] = {5.0, 18.0, lookZ - 32.0};
    const double along = std::hypot(32.0, 8.0);
    const double forward[3] = {0.0, -8.0 / along, 32.0 / along};
    const double up[3] = {0.0, 32.0 / along, 8.0 / along};
    const double to[3] = {x - eye[0], y - eye[1], z - eye[2]};
    const double depth = to[1] * forward[1] + to[2] * forward[2];
    const double right = -to[0];
    const double rise = to[1] * up[1] + to[2] * up[2];
    const double tangent = std::tan(30.0 * 3.14159265358979 / 180.0);
    const double aspect = static_cast<double>(width) / height;
    return {width / 2.0 * (1.0 + right / (depth * tangent * aspect)),
            height / 2.0 * (1.0 - rise / (depth * tangent))};
}

// The named placements of the dev level's source ("place ... pos X Y Z" then "name NAME").
inline std::map<std::string, std::array<double, 3>> fDevLevelPlaces()
{
    std::ifstream in(fs::path(GAV_SAMPLE_DATA_SOURCE) / "levels" / "dev" / "dev.ekrml");
    std::map<std::string, std::array<double, 3>> places;
    std::optional<std::array<double, 3>> last;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> split;
        for (std::string word; words >> word;)
        {
            split.push_back(word);
        }
        if (split.empty())
        {
            continue;
        }
        if (split[0] == "name" && split.size() == 2 && last)
        {
            places[split[1]] = *last;
        }
        last.reset();
        const auto pos = std::find(split.begin(), split.end(), "pos");
        if (split[0] == "place" && split.end() - pos > 3)
        {
            last = std::array<double, 3>{std::stod(*(pos + 1)), std::stod(*(pos + 2)), std::stod(*(pos + 3))};
        }
    }
    return places;
}

// The pixels of the frame within the rectangle (clipped to the frame) that pass the test.
template <typename tTest>
int fCountIn(const tFrame& frame, double left, double top, double right, double bottom, const tTest& test)
{
    int count = 0;
    const auto clip = [](double v, std::uint32_t size)
    { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size))); };
    // The bounds are clipped once, not at each pixel: test code is built without the optimiser,
    // and the HUD tests count whole frames while they wait.
    const int xFrom = clip(left, frame.mWidth);
    const int xTo = clip(right, frame.mWidth);
    const int yTo = clip(bottom, frame.mHeight);
    for (int y = clip(top, frame.mHeight); y < yTo; ++y)
    {
        const tRgb* row = frame.mPixels.data() + static_cast<std::size_t>(y) * frame.mWidth;
        for (int x = xFrom; x < xTo; ++x)
        {
            count += test(row[x]) ? 1 : 0;
        }
    }
    return count;
}

// The pixels of a frame of the HUD's stage (fitted to the frame) that show the green of a unit's
// full health bar (gui/scripts/hud/enemyhealthbar.nut) outside the HUD movie's goal-box panel,
// whose bar is of that green too (gui/flash/ingameroot.swfml: 24, 84, 260 by 52).
inline int fHealthBarGreenOutsideTheGoalBox(const tFrame& frame)
{
    const tStageFit fit(frame.mWidth, frame.mHeight);
    const auto green = [](const tRgb& p) { return fNear(p, tRgb{89, 209, 89}, 24); };
    return fCountIn(frame, 0, 0, frame.mWidth, frame.mHeight, green) -
           fCountIn(frame, fit.fX(24.0), fit.fY(84.0), fit.fX(284.0), fit.fY(136.0), green);
}

// The pixels of the sample load screen's bar (gui/scripts/loadscreens/default_level_load.nut: a
// gold bar on its grey back, 200 by 8, from 1040, 668 of the stage) in a frame.
inline int fLoadBarPixels(const tFrame& frame)
{
    const tStageFit fit(frame.mWidth, frame.mHeight);
    return fCountIn(frame, fit.fX(1040.0), fit.fY(668.0), fit.fX(1240.0), fit.fY(676.0),
                    [](const tRgb& p) {
                        return fNear(p, tRgb{255, 214, 89}, 24) || fNear(p, tRgb{61, 61, 61}, 6);
                    });
}

// The runs of columns of a frame that show the front end's heroes: the sample soldier's shirt, a
// red no button, text or crate of the front end shows; columns up to 3 apart make one run. Each
// run is its first and last column.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> fHeroShirtRuns(const tFrame& frame)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    for (std::uint32_t x = 0; x < frame.mWidth; ++x)
    {
        bool red = false;
        for (std::uint32_t y = 0; y < frame.mHeight && !red; ++y)
        {
            const tRgb& p = frame.fAt(x, y);
            red = p.mRed > 110 && p.mGreen < 50 && p.mBlue < 50 && p.mRed > 3 * p.mGreen;
        }
        if (!red)
        {
            continue;
        }
        if (!runs.empty() && x <= runs.back().second + 3)
        {
            runs.back().second = x;
        }
        else
        {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}
} // namespace GameTests
