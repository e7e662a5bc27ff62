/*
 * Holds the player's graphics choices, reads and writes them as XML, and hands them to the screen,
 * the post-effect manager and the ground cover. Three states exist side by side: the members being
 * edited, the mApplied snapshot that fApply compares against, and a committed copy shared by all
 * instances. fLoad fills all three; fCaptureSettings takes over what the screen has now, the
 * setters edit the members, and fResolveChanges keeps or reverts them and then applies. The
 * display mode list is shared too, and a resolution is an index into it. The options screen
 * reaches the settings by number, through one table of names and option keys.
 */
#include "game/app/settings/tAppGraphicsSettings.hpp"

#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/threads/tThread.hpp"
#include "engine/gfx/device/tDevice.hpp"
#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/gfx/screen/tScreenPostEffects.hpp"
#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/xml/tXml.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/gfx/D3d11.hpp"
#include "platform/steam/SteamClient.hpp"
#include "platform/window/Window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace Gav
{
namespace
{
// A size of 0 or beyond what any screen has is refused.
constexpr Ekr::s32 cLargestSide = 16384;

// Leaves side untouched when the attribute is missing, unreadable or out of range, so the value it
// had before, such as the primary screen's size, stays in force. An xres of 0 or 20000 changes
// nothing, while 1920 is taken.
void fReadSide(const Ekr::tXmlNode& node, const char* name, Ekr::s32& side) noexcept
{
    Ekr::s32 value = 0;
    if (node.fQueryS32(name, value) && value > 0 && value <= cLargestSide)
    {
        side = value;
    }
}

// A value of the file brought into its range: the file is the player's to edit, and the
// shadow and grass tables are indexed by these values.
void fReadClamped(const Ekr::tXmlNode& node, const char* name, Ekr::s32 highest, Ekr::s32& field) noexcept
{
    // A missing attribute keeps the field as it is; a number out of range moves to the nearest
    // end. With a highest of 2, a 7 becomes 2 and a -1 becomes 0.
    Ekr::s32 value = 0;
    if (node.fQueryS32(name, value))
    {
        field = std::clamp(value, 0, highest);
    }
}

// The shadows of each quality; quality 0 has none.
struct tShadowRow
{
    // Side of the shadow map, handed to the screen as an unsigned number.
    Ekr::s32 mMapSize;
    Ekr::s32 mCascades;
    // In both arrays the first mCascades entries are filled and the rest are zero. Three cascades,
    // for instance, have splits at 50, 150 and 300.
    Ekr::f32 mSplits[4];
    Ekr::f32 mParams[4];
};
// The position of a row is the shadow quality itself, so a new quality also needs its option keys
// in cOptions and a higher limit for shadowQuality in fRead.
constexpr tShadowRow cShadowRows[] = {
    {0, 0, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    {4096, 1, {450.0f, 0.0f, 0.0f, 0.0f}, {0.55f, 0.0f, 0.0f, 0.0f}},
    {2048, 2, {100.0f, 300.0f, 0.0f, 0.0f}, {0.55f, 1.0f, 0.0f, 0.0f}},
    {2048, 3, {50.0f, 150.0f, 300.0f, 0.0f}, {0.55f, 2.0f, 3.0f, 0.0f}},
};

// The row of a shadow quality; a quality outside the table reads the nearest row.
const tShadowRow& fShadowRow(Ekr::s32 level) noexcept
{
    // With four rows the index is held to 0..3: a quality of 7 reads row 3 and a -1 reads row 0.
    return cShadowRows[std::clamp(level, 0, static_cast<Ekr::s32>(std::size(cShadowRows)) - 1)];
}

// The eleven settings of the options screen: name, kind, option keys, option descriptions (none
// where the first is null) and the setting's own description.
constexpr Ekr::u32 cMostOptions = 4;
// One row of the options screen's table. The arrays have room for cMostOptions entries, but
// mOptionCount says how many count; the places after it are null pointers.
struct tGraphicsOption
{
    const char* mName;
    // Tells a list from a slider; fSetSettingOption acts on lists alone, so the brightness slider
    // goes through fSetBrightness.
    Ekr::s32 mType;
    Ekr::u32 mOptionCount;
    const char* mOptions[cMostOptions];
    const char* mOptionDescs[cMostOptions];
    const char* mDesc;
};
constexpr Ekr::s32 cList = tAppGraphicsSettings::cOptionList;
// The position of a row is the setting number that fSettingOption and fSetSettingOption switch on,
// so moving a row means changing both switches. For the vsync, texture, shadow, anti-aliasing,
// grass distance and ambient occlusion rows the position of an option key is also the stored
// value. Row 0 is special: its options really come from the display mode list, whose length need
// not be four.
constexpr tGraphicsOption cOptions[tAppGraphicsSettings::cSettingCount] = {
    {"Graphics_Resolution",
     cList,
     4,
     {"Graphics_Resolution_1", "Graphics_Resolution_2", "Graphics_Resolution_3", "Graphics_Resolution_4"},
     {},
     nullptr},
    {"Graphics_Fullscreen",
     cList,
     2,
     {"Graphics_Off", "Graphics_On"},
     {"Graphics_Fullscreen_Off_Desc", "Graphics_Fullscreen_On_Desc"},
     nullptr},
    {"Graphics_Vsync",
     cList,
     3,
     {"Graphics_Vsync_Off", "Graphics_Vsync_60", "Graphics_Vsync_30"},
     {},
     nullptr},
    {"Graphics_Brightness", tAppGraphicsSettings::cOptionSlider, 0, {}, {}, "Graphics_Brightness_Desc"},
    {"Graphics_TextureDetail", cList, 3, {"Graphics_Low", "Graphics_Medium", "Graphics_High"}, {}, nullptr},
    {"Graphics_ShadowQuality",
     cList,
     4,
     {"Graphics_ShadowQuality_Off", "Graphics_ShadowQuality_Low", "Graphics_ShadowQuality_Medium",
      "Graphics_ShadowQuality_High"},
     {"Graphics_ShadowQuality_Off_Desc", "Graphics_ShadowQuality_Low_Desc",
      "Graphics_ShadowQuality_Medium_Desc", "Graphics_ShadowQuality_High_Desc"},
     nullptr},
    {"Graphics_AntiAliasing",
     cList,
     2,
     {"Graphics_AntiAliasing_Off", "Graphics_AntiAliasing_On"},
     {},
     nullptr},
    {"Graphics_Grass", cList, 2, {"Graphics_Grass_Off", "Graphics_Grass_On"}, {}, nullptr},
    {"Graphics_GrassDistance",
     cList,
     4,
     {"Graphics_GrassDistance_Disabled", "Graphics_GrassDistance_Short", "Graphics_GrassDistance_Medium",
      "Graphics_GrassDistance_Far"},
     {},
     nullptr},
    {"Graphics_Ssao", cList, 2, {"Graphics_Ssao_Disabled", "Graphics_Ssao_Enabled"}, {}, nullptr},
    // Listed from the cheapest: "Off" first (see fPostEffectsOption).
    {"Graphics_PostEffects",
     cList,
     4,
     {"Graphics_PostEffects_Off", "Graphics_PostEffects_Low", "Graphics_PostEffects_Medium",
      "Graphics_PostEffects_High"},
     {"Graphics_PostEffects_Off_Desc", "Graphics_PostEffects_Low_Desc", "Graphics_PostEffects_Medium_Desc",
      "Graphics_PostEffects_High_Desc"},
     nullptr},
};

// The options screen's post-effect option of a stored level and back: "Off" (stored 3) is option
// 0, the others follow it in their order.
Ekr::s32 fPostEffectsOption(Ekr::s32 level) noexcept
{
    // Levels 0, 1 and 2 become options 1, 2 and 3, and the Off level becomes option 0.
    return level == tAppGraphicsSettings::cPostEffectsOff ? 0 : level + 1;
}
Ekr::s32 fPostEffectsLevel(Ekr::s32 option) noexcept
{
    // The inverse of fPostEffectsOption: option 3 gives level 2, and option 0 gives the Off level.
    return option == 0 ? tAppGraphicsSettings::cPostEffectsOff : option - 1;
}

// Null for a number outside the table, which callers have to test before reading the row.
const tGraphicsOption* fOption(Ekr::s32 setting) noexcept
{
    return setting >= 0 && setting < tAppGraphicsSettings::cSettingCount ? &cOptions[setting] : nullptr;
}

bool fHasOption(const tGraphicsOption& entry, Ekr::s32 option) noexcept
{
    // The sign is tested first, because a negative option turned unsigned would be a huge number
    // rather than a negative one.
    return option >= 0 && static_cast<Ekr::u32>(option) < entry.mOptionCount;
}

// The one display mode list of the program, made at the first call. fAddDisplayModes keeps it
// sorted and free of repeated sizes, and resolution indices refer to that order.
Ekr::tGrowableArray<tAppGraphicsSettings::tDisplayModeEntry>& fModes() noexcept
{
    static Ekr::tGrowableArray<tAppGraphicsSettings::tDisplayModeEntry> modes;
    return modes;
}

// The settings that a refused change returns to. Until something is committed it holds what the
// constructor gives, the primary screen's size included.
tAppGraphicsSettings& fCommittedCopy() noexcept
{
    static tAppGraphicsSettings committed;
    return committed;
}

// Built once, at the first call, so its width and height are those the primary screen had at that
// moment.
const tAppGraphicsSettings& fDefaults() noexcept
{
    static const tAppGraphicsSettings defaults;
    return defaults;
}

// The snapshot is filled with single bytes, so the current value is cut down the same way before
// the two are compared.
Ekr::u8 fLowByte(Ekr::s32 value) noexcept
{
    return static_cast<Ekr::u8>(static_cast<Ekr::u32>(value) & 0xFFu);
}
} // namespace

tAppGraphicsSettings::tAppGraphicsSettings() noexcept
{
    // The size comes first, since the snapshot after it copies the width and height. A new object
    // thus counts as applied already.
    Platform::fPrimaryScreenSize(mWidth, mHeight);
    fSnapshotApplied();
}

bool tAppGraphicsSettings::fLoad(const Ekr::tFilePathPtr& folder)
{
    // Takes the processor count from the machine; the other overload lets the caller name it.
    return fLoad(folder, Ekr::fProcessorCount());
}

bool tAppGraphicsSettings::fLoad(const Ekr::tFilePathPtr& folder, Ekr::u32 processors)
{
    // Stays false for an empty folder, a missing file and a file that is refused. All three lead
    // to the same fallback below.
    bool read = false;
    if (!folder.fEmpty())
    {
        Ekr::tXmlReader reader;
        const Ekr::tFilePathPtr path =
            Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(cFileName));
        read = reader.fLoad(path, "Settings", *this,
                            [](Ekr::tXmlReader& file, tAppGraphicsSettings& settings)
                            { settings.fRead(file.fRoot()); });
        // A file the player's settings were saved in that does not read would otherwise leave
        // them at the defaults without a word.
        if (!read && Ekr::FileSystem::fFileExists(path))
        {
            std::string shown;
            // The log should show the path as the platform knows it; when it can't be translated,
            // the path as the engine writes it has to do.
            if (!Platform::fTranslatePath(path.fView(), shown))
            {
                shown = path.fCStr();
            }
            const std::string problem = reader.fProblem();
            Ekr::fLogRaw(Ekr::LOG_GROUP_NONE,
                         "WARNING: the graphics settings file %s is refused (%s): the defaults are used\n",
                         shown.c_str(), problem.empty() ? "its root is not <Settings>" : problem.c_str());
        }
        // The values just read count as applied, so a later fApply acts on what has changed since
        // this point.
        fSnapshotApplied();
    }
    // Cheaper settings are chosen just when no file was read, so what a player has saved is not
    // overruled on a software rasteriser.
    if (!read && Platform::D3d11::fRunsOnSoftwareRasteriser())
    {
        fSuitSoftwareRasteriser(processors);
    }
    // Comes after the clamping and the choice for a software rasteriser, so the file holds the
    // final values: a vsync of 7 in the file is written back as 2. Once written, the file reads at
    // the next start and the choice above isn't made again.
    fSave(folder);
    fApplyGroundCover();
    fCommittedCopy() = *this;
    return read;
}

// Although const for this object, it changes the shared committed copy, and does so even when the
// folder is empty or the write fails. The result tells about the file alone.
bool tAppGraphicsSettings::fSave(const Ekr::tFilePathPtr& folder) const
{
    bool written = false;
    if (!folder.fEmpty())
    {
        Ekr::tXmlWriter writer;
        written = writer.fSave(Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(cFileName)),
                               "Settings", *this,
                               [](Ekr::tXmlWriter& file, const tAppGraphicsSettings& settings)
                               { settings.fWrite(file.fRoot()); });
    }
    fCommittedCopy() = *this;
    return written;
}

void tAppGraphicsSettings::fSuitSoftwareRasteriser(Ekr::u32 processors) noexcept
{
    // The screen-wide effects that cost a software rasteriser most of a frame: ambient
    // occlusion (four passes over the screen), FXAA, the bloom (15 passes, 4 of them at half
    // size) and depth of field (a full-screen pass and three at quarter size). The options
    // screen offers them back.
    mSsao = 0;
    mAntiAlias = 0;
    mPostEffects = cPostEffectsLow;
    // On two processors the dev level's match drew 26-36 frames a second at 1280 x 720 with the
    // low shadows and post effects, 24-50 without the shadows and 77-100 without either.
    if (processors < cShadowedProcessors)
    {
        // Below cShadowedProcessors the low post effects chosen above give way to none, and the
        // shadows go as well.
        mShadowQuality = 0;
        mPostEffects = cPostEffectsOff;
    }
}

Ekr::u32 tAppGraphicsSettings::fBloomLevels() const noexcept
{
    // Four levels for High, two for Medium and none for Low or Off, so Low differs from Off by
    // what fGivePostEffects allows and not by the bloom.
    return mPostEffects == cPostEffectsHigh ? 4u : mPostEffects == cPostEffectsMedium ? 2u : 0u;
}

void tAppGraphicsSettings::fGivePostEffects(tGamePostEffectManager& postEffects) const noexcept
{
    // The flags are turned into 1 or 0 for the given manager, whereas fSetAllowed at the end is a
    // static switch and not tied to that manager.
    postEffects.mAllowAO = mSsao != 0 ? 1 : 0;
    postEffects.mAllowFXAA = mAntiAlias != 0 ? 1 : 0;
    postEffects.mAllowDOF = fDepthOfField() ? 1 : 0;
    postEffects.mBloomLevels = fBloomLevels();
    Ekr::Gfx::tScreenPostEffects::fSetAllowed(mPostEffects != cPostEffectsOff);
}

void tAppGraphicsSettings::fRead(const Ekr::tXmlNode& root) noexcept
{
    Ekr::tXmlNode display;
    // A missing display or rendering element leaves its whole group of values as it was, so a file
    // with just one of them still reads.
    if (root.fFindChild("display", display))
    {
        fReadSide(display, "xres", mWidth);
        fReadSide(display, "yres", mHeight);
        fReadClamped(display, "fullscreen", 1, mFullscreen);
        fReadClamped(display, "vsync", 2, mVsync);
    }
    Ekr::tXmlNode rendering;
    if (root.fFindChild("rendering", rendering))
    {
        Ekr::f32 brightness = 0.0f;
        // Text such as nan or inf can parse as a number; neither may reach the gamma.
        if (rendering.fQueryF32("brightness", brightness) && std::isfinite(brightness))
        {
            mBrightness = brightness;
        }
        fReadClamped(rendering, "textureDetail", 2, mTextureDetail);
        fReadClamped(rendering, "shadowQuality", 3, mShadowQuality);
        fReadClamped(rendering, "antiAlias", 1, mAntiAlias);
        fReadClamped(rendering, "grass_distance", 3, mGrassDistance);
        fReadClamped(rendering, "ssao", 1, mSsao);
        // The Off level is the highest stored value, so a number too large in the file turns the
        // post effects off.
        fReadClamped(rendering, "postEffects", cPostEffectsOff, mPostEffects);
    }
}

// Element and attribute names have to match those in fRead, or a saved value is lost at the next
// load without a message.
void tAppGraphicsSettings::fWrite(const Ekr::tXmlNode& root) const
{
    const Ekr::tXmlNode display = root.fAddChild("display");
    display.fSetAttribute("xres", mWidth);
    display.fSetAttribute("yres", mHeight);
    display.fSetAttribute("fullscreen", mFullscreen);
    display.fSetAttribute("vsync", mVsync);
    const Ekr::tXmlNode rendering = root.fAddChild("rendering");
    // Six digits after the point, as 0.400000.
    char brightness[64];
    // The largest float has 39 digits before the point; with a sign, the point and six decimals
    // that makes 47 characters, so the buffer is large enough.
    std::snprintf(brightness, sizeof(brightness), "%f", static_cast<double>(mBrightness));
    rendering.fSetAttribute("brightness", brightness);
    rendering.fSetAttribute("textureDetail", mTextureDetail);
    rendering.fSetAttribute("shadowQuality", mShadowQuality);
    rendering.fSetAttribute("antiAlias", mAntiAlias);
    rendering.fSetAttribute("grass_distance", mGrassDistance);
    rendering.fSetAttribute("ssao", mSsao);
    rendering.fSetAttribute("postEffects", mPostEffects);
}

void tAppGraphicsSettings::fApplyGroundCover() const noexcept
{
    // The cast relies on the distance not being negative, which fRead ensures by clamping it to
    // 0..3.
    Ekr::Gfx::tGroundCoverCloud::fApplyGrassDistanceSetting(static_cast<Ekr::u32>(mGrassDistance));
}

void tAppGraphicsSettings::fApply(Ekr::Gfx::tAppScreen* screen, tGamePostEffectManager* postEffects)
{
    // Worked out before anything else because it decides between two paths: a new display mode, or
    // shadow targets and post-effect sequences renewed one by one.
    const bool modeChanged =
        mAppliedWidth != mWidth || mAppliedHeight != mHeight || mAppliedFullscreen != fLowByte(mFullscreen);
    if (screen != nullptr && mAppliedShadowQuality != fLowByte(mShadowQuality))
    {
        // The switch and the shadow values go to the screen before its targets are made again, so
        // that the new targets can follow them. With shadows off the old sizes are left alone, as
        // row 0 holds zeros.
        screen->fOptions().mShadowsEnabled = fShadowsEnabled() ? 1 : 0;
        if (fShadowsEnabled())
        {
            const tShadowRow& row = fShadowRow(mShadowQuality);
            screen->fSetShadowSettings(static_cast<Ekr::u32>(row.mMapSize),
                                       static_cast<Ekr::u32>(row.mCascades), row.mSplits, row.mParams);
        }
        // With a new display mode as well, this step is left out and fSetDisplayMode is called
        // further down instead.
        if (!modeChanged)
        {
            screen->fRecreateShadowTargets();
        }
    }
    if (postEffects != nullptr)
    {
        // The flags have to be set before fRebuildSequences below, which would otherwise work from
        // the old choice.
        fGivePostEffects(*postEffects);
    }
    if (screen != nullptr && !modeChanged)
    {
        if (postEffects != nullptr)
        {
            postEffects->fRebuildSequences(screen->fRenderer());
        }
    }
    else if (screen != nullptr)
    {
        // Passes fIsFullscreen rather than mFullscreen, so Big Picture mode gets a full screen
        // even when the player's own setting is off.
        screen->fSetDisplayMode(static_cast<Ekr::u32>(mWidth), static_cast<Ekr::u32>(mHeight),
                                fIsFullscreen());
    }
    if (screen != nullptr && mAppliedVsync != fLowByte(mVsync))
    {
        // The option number serves directly as the interval: 0 for the Off entry, 1 for the 60
        // entry and 2 for the 30 entry.
        screen->fOptions().mSyncInterval = static_cast<Ekr::u32>(mVsync);
    }
    fApplyGroundCover();
    // Has to stay last: the comparisons above need the values of the previous call.
    fSnapshotApplied();
}

void tAppGraphicsSettings::fSnapshotApplied() noexcept
{
    mAppliedWidth = mWidth;
    mAppliedHeight = mHeight;
    mAppliedFullscreen = fLowByte(mFullscreen);
    mAppliedVsync = fLowByte(mVsync);
    mAppliedShadowQuality = fLowByte(mShadowQuality);
}

Ekr::s32 tAppGraphicsSettings::fShadowMapSize() const noexcept
{
    return fShadowRow(mShadowQuality).mMapSize;
}

Ekr::s32 tAppGraphicsSettings::fShadowCascadeCount() const noexcept
{
    return fShadowRow(mShadowQuality).mCascades;
}

Ekr::f32 tAppGraphicsSettings::fShadowSplitDistance(Ekr::u32 index) const noexcept
{
    // A row has four entries; a higher index gives 0 instead of reading past them.
    return index < 4 ? fShadowRow(mShadowQuality).mSplits[index] : 0.0f;
}

Ekr::f32 tAppGraphicsSettings::fShadowCascadeParam(Ekr::u32 index) const noexcept
{
    return index < 4 ? fShadowRow(mShadowQuality).mParams[index] : 0.0f;
}

bool tAppGraphicsSettings::fIsFullscreen() const noexcept
{
    // Steam's Big Picture mode counts as fullscreen without changing mFullscreen, so the stored
    // choice survives it.
    return mFullscreen != 0 || Platform::Steam::fInBigPictureMode();
}

const Ekr::tGrowableArray<tAppGraphicsSettings::tDisplayModeEntry>&
tAppGraphicsSettings::fDisplayModes() noexcept
{
    return fModes();
}

void tAppGraphicsSettings::fBuildDisplayModeList(Ekr::Gfx::tAppScreen* screen)
{
    Ekr::tGrowableArray<Ekr::tDisplayMode> modes;
    Ekr::tDevice* const device = screen != nullptr ? screen->fDevice() : nullptr;
    if (device != nullptr)
    {
        device->fGetDisplayModes(modes);
    }
    else
    {
        // Without a device there is nothing to ask, and a single 1280 x 720 entry keeps the list
        // from being empty.
        modes.fPushBack(Ekr::tDisplayMode{1280, 720, 0});
    }
    // Adds to what the list already has; fClearDisplayModes has to come first where the old
    // entries should go.
    fAddDisplayModes(modes);
}

void tAppGraphicsSettings::fClearDisplayModes() noexcept
{
    // An empty list is also what makes the next fCaptureSettings build it anew.
    fModes().fSetCount(0);
}

void tAppGraphicsSettings::fAddDisplayModes(const Ekr::tGrowableArray<Ekr::tDisplayMode>& modes)
{
    Ekr::tGrowableArray<tDisplayModeEntry>& list = fModes();
    for (Ekr::u32 i = 0; i < modes.fCount(); ++i)
    {
        const Ekr::tDisplayMode& mode = modes[i];
        // Width and height alone decide, so modes that differ in anything else share one entry.
        // The list is searched again for each mode, which also catches a size that comes twice in
        // the same input.
        const bool known =
            std::any_of(list.fBegin(), list.fEnd(),
                        [&](const tDisplayModeEntry& entry)
                        { return entry.mWidth == mode.mWidth && entry.mHeight == mode.mHeight; });
        if (!known)
        {
            const std::string label = std::to_string(mode.mWidth) + "x" + std::to_string(mode.mHeight);
            list.fPushBack(tDisplayModeEntry{Ekr::tLocalizedString::fFromCString(label.c_str()), mode.mWidth,
                                             mode.mHeight});
        }
    }
    // Ordered by width, then height: 1280x720, 1280x800, 1920x1080. A new entry can shift those
    // after it, so an index taken earlier may mean another size afterwards.
    std::sort(list.fBegin(), list.fEnd(),
              [](const tDisplayModeEntry& a, const tDisplayModeEntry& b)
              { return a.mWidth != b.mWidth ? a.mWidth < b.mWidth : a.mHeight < b.mHeight; });
}

Ekr::s32 tAppGraphicsSettings::fClosestDisplayMode(Ekr::s32 width, Ekr::s32 height) noexcept
{
    const Ekr::tGrowableArray<tDisplayModeEntry>& list = fModes();
    // A mode has to be nearer than this to be picked. When none is, or the list is empty, the
    // result is index 0, so callers can't take it as proof that an entry exists.
    Ekr::s64 best = 10000;
    Ekr::s32 result = 0;
    for (Ekr::u32 i = 0; i < list.fCount(); ++i)
    {
        // The sum of the differences in width and height, in signed 64 bits so that 1280 - 1920
        // gives -640 and does not wrap. For 1600 x 900 both 1280x720 and 1920x1080 are 320 + 180 =
        // 500 away.
        const Ekr::s64 distance =
            std::llabs(static_cast<Ekr::s64>(list[i].mWidth) - static_cast<Ekr::s64>(width)) +
            std::llabs(static_cast<Ekr::s64>(list[i].mHeight) - static_cast<Ekr::s64>(height));
        // Strictly smaller, so on a tie the earlier and therefore narrower mode wins.
        if (distance < best)
        {
            best = distance;
            result = static_cast<Ekr::s32>(i);
        }
    }
    return result;
}

const tAppGraphicsSettings& tAppGraphicsSettings::fCommitted() noexcept
{
    return fCommittedCopy();
}

void tAppGraphicsSettings::fSetToDefault(Ekr::Gfx::tAppScreen* screen)
{
    *this = fDefaults();
    if (screen != nullptr)
    {
        // The gamma is sent from here because fApply doesn't touch it.
        screen->fSetGamma(mBrightness);
    }
}

void tAppGraphicsSettings::fCaptureSettings(Ekr::Gfx::tAppScreen* screen)
{
    if (screen != nullptr)
    {
        // The screen's options win over the members, as the window may have changed since the
        // settings were loaded.
        const Ekr::Gfx::tScreenCreateOpts& options = screen->fOptions();
        mWidth = static_cast<Ekr::s32>(options.mWidth);
        mHeight = static_cast<Ekr::s32>(options.mHeight);
        mFullscreen = static_cast<Ekr::s32>(options.mFullScreen);
        mVsync = static_cast<Ekr::s32>(options.mSyncInterval);
    }
    if (fModes().fCount() == 0)
    {
        fBuildDisplayModeList(screen);
    }
    // A window is sized freely: a size no display mode has is one of the choices too, so that
    // the screen shows the size the window has (not the mode nearest to it), and keeping the
    // settings leaves the window as it is.
    if (mWidth > 0 && mHeight > 0)
    {
        Ekr::tGrowableArray<Ekr::tDisplayMode> own;
        own.fPushBack(Ekr::tDisplayMode{static_cast<Ekr::u32>(mWidth), static_cast<Ekr::u32>(mHeight), 0});
        fAddDisplayModes(own);
    }
    // Looked up after the list has its last entry, since adding one can shift the others. The
    // captured size is in the list by now, so the match is exact unless the width or height is 0.
    mResolutionIndex = fClosestDisplayMode(mWidth, mHeight);
    // The copy has to include the index just found: fResolveChanges goes back to a resolution by
    // its index, not by its width and height.
    fCommittedCopy() = *this;
    fSnapshotApplied();
}

void tAppGraphicsSettings::fResolveChanges(bool keep, const Ekr::tFilePathPtr& folder,
                                           Ekr::Gfx::tAppScreen* screen, tGamePostEffectManager* postEffects)
{
    if (keep)
    {
        fCommittedCopy() = *this;
        fSave(folder);
    }
    else
    {
        const tAppGraphicsSettings committed = fCommittedCopy();
        // The setters are used where more than a member has to change: this one brings back the
        // width and height from the list, and the next two also tell the screen.
        fSetResolutionIndex(committed.mResolutionIndex);
        // Takes the effective state, so a copy committed with the setting off comes back as 1
        // while Big Picture mode runs.
        mFullscreen = committed.fIsFullscreen() ? 1 : 0;
        mVsync = committed.mVsync;
        fSetBrightness(committed.mBrightness, screen);
        fSetTextureDetail(committed.mTextureDetail, screen);
        mShadowQuality = committed.mShadowQuality;
        mAntiAlias = committed.mAntiAlias;
        mGrassDistance = committed.mGrassDistance;
        mSsao = committed.mSsao;
        mPostEffects = committed.mPostEffects;
    }
    // Runs for both answers: kept changes take effect here, and reverted ones are undone on the
    // screen if they had been applied before.
    fApply(screen, postEffects);
}

void tAppGraphicsSettings::fSetBrightness(Ekr::f32 brightness, Ekr::Gfx::tAppScreen* screen)
{
    // NaN differs from every number, itself included, so the first test alone would let it
    // through.
    if (brightness != mBrightness && std::isfinite(brightness))
    {
        mBrightness = brightness;
        if (screen != nullptr)
        {
            screen->fSetGamma(brightness);
        }
    }
}

void tAppGraphicsSettings::fSetResolutionIndex(Ekr::s32 index) noexcept
{
    const Ekr::tGrowableArray<tDisplayModeEntry>& list = fModes();
    // An index outside the list is ignored, and the current one does nothing, so a width and
    // height set by other means stay as they are.
    if (index != mResolutionIndex && index >= 0 && static_cast<Ekr::u32>(index) < list.fCount())
    {
        mResolutionIndex = index;
        mWidth = static_cast<Ekr::s32>(list[static_cast<Ekr::u32>(index)].mWidth);
        mHeight = static_cast<Ekr::s32>(list[static_cast<Ekr::u32>(index)].mHeight);
    }
}

void tAppGraphicsSettings::fSetTextureDetail(Ekr::s32 detail, Ekr::Gfx::tAppScreen* screen) noexcept
{
    if (detail != mTextureDetail)
    {
        mTextureDetail = detail;
        if (screen != nullptr)
        {
            // Writes to the screen's options at once, without waiting for fApply, which doesn't
            // handle the texture detail.
            screen->fOptions().mTextureDetail = static_cast<Ekr::u32>(detail);
        }
    }
}

Ekr::s32 tAppGraphicsSettings::fSettingOption(Ekr::s32 setting) const noexcept
{
    switch (setting)
    {
        case 0:
            return mResolutionIndex;
        case 1:
            // Shows the effective state, so the screen reads On in Big Picture mode even when the
            // stored setting is 0.
            return fIsFullscreen() ? 1 : 0;
        case 2:
            return mVsync;
        case 4:
            return mTextureDetail;
        case 5:
            return mShadowQuality;
        case 6:
            return mAntiAlias;
        case 7:
            // The grass switch has no member of its own: it and setting 8 are two views of
            // mGrassDistance, and any distance above 0 reads as on.
            return mGrassDistance != 0 ? 1 : 0;
        case 8:
            return mGrassDistance;
        case 9:
            return mSsao;
        case 10:
            return fPostEffectsOption(mPostEffects);
        default:
            // Reached by the brightness, setting 3, which is a slider and has no option number,
            // and by numbers outside the table.
            return 0;
    }
}

void tAppGraphicsSettings::fSetSettingOption(Ekr::s32 setting, Ekr::s32 option,
                                             Ekr::Gfx::tAppScreen* screen) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    // Setting 0 skips the option test because its table row names four options while the display
    // mode list may have more or fewer; fSetResolutionIndex checks the index against the list.
    if (entry == nullptr || entry->mType != cOptionList || (setting != 0 && !fHasOption(*entry, option)))
    {
        return;
    }
    switch (setting)
    {
        case 0:
            fSetResolutionIndex(option);
            break;
        case 1:
            mFullscreen = option != 0 ? 1 : 0;
            break;
        case 2:
            mVsync = option;
            break;
        case 4:
            fSetTextureDetail(option, screen);
            break;
        case 5:
            mShadowQuality = option;
            break;
        case 6:
            mAntiAlias = option;
            break;
        case 7:
            // Switching the grass on picks the farthest distance, 3, whatever it was before it was
            // switched off; choosing On while the distance is 1 also raises it to 3.
            mGrassDistance = option != 0 ? 3 : 0;
            break;
        case 8:
            mGrassDistance = option;
            break;
        case 9:
            mSsao = option;
            break;
        case 10:
            // The screen's order starts with Off and the stored one ends with it, so the option
            // can't be stored as it comes.
            mPostEffects = fPostEffectsLevel(option);
            break;
        default:
            break;
    }
}

Ekr::s32 tAppGraphicsSettings::fSettingType(Ekr::s32 setting) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    return entry != nullptr ? entry->mType : 0;
}

Ekr::s32 tAppGraphicsSettings::fSettingOptionCount(Ekr::s32 setting) noexcept
{
    if (setting == 0)
    {
        // The count of display modes, which is 0 until the list has been built.
        return static_cast<Ekr::s32>(fModes().fCount());
    }
    const tGraphicsOption* const entry = fOption(setting);
    return entry != nullptr ? static_cast<Ekr::s32>(entry->mOptionCount) : 0;
}

const char* tAppGraphicsSettings::fSettingName(Ekr::s32 setting) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    return entry != nullptr ? entry->mName : nullptr;
}

const char* tAppGraphicsSettings::fSettingDesc(Ekr::s32 setting) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    return entry != nullptr ? entry->mDesc : nullptr;
}

const char* tAppGraphicsSettings::fSettingOptionKey(Ekr::s32 setting, Ekr::s32 option) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    return entry != nullptr && fHasOption(*entry, option) ? entry->mOptions[option] : nullptr;
}

const char* tAppGraphicsSettings::fSettingOptionDescKey(Ekr::s32 setting, Ekr::s32 option) noexcept
{
    const tGraphicsOption* const entry = fOption(setting);
    // The resolution is left out because its options are display modes, which have no
    // descriptions. Other settings without descriptions give null through the empty places of
    // their row.
    return entry != nullptr && setting != 0 && fHasOption(*entry, option) ? entry->mOptionDescs[option]
                                                                          : nullptr;
}
} // namespace Gav
