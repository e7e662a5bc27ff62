#pragma once

// The player's graphics settings, kept in "gfxSettings.xml" in the user folder: the screen's
// size and mode, vertical sync, brightness, texture detail, the shadows, ambient occlusion,
// anti-aliasing, the ground cover's (grass) distance and the post effects' level. A missing or unreadable
// file leaves the defaults; values out of their ranges are brought into them as the file is read.
//
// The file:
//   <Settings>
//       <display xres="1920" yres="1080" fullscreen="1" vsync="1" />
//       <rendering brightness="0.400000" textureDetail="0" shadowQuality="1" antiAlias="1"
//                  grass_distance="3" ssao="1" postEffects="2" />
//   </Settings>
//
// The options screen of the UI works on the live settings through the UI class (eleven settings,
// each a slider or a list of named options): it captures what the screen has, changes values,
// tries them on the screen ("TestChanges") and then keeps them (saved, committed) or goes back to
// the committed copy ("ResolveChanges").

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

namespace Ekr
{
struct tDisplayMode;
class tXmlNode;
} // namespace Ekr
namespace Ekr::Gfx
{
class tAppScreen;
}

namespace Gav
{
class tGamePostEffectManager;

class tAppGraphicsSettings
{
public:
    static constexpr const char* cFileName = "gfxSettings.xml";
    static constexpr const char* cDataStoreName = "class Gav::tAppGraphicsSettings";
    static constexpr Ekr::s32 cSettingCount = 11;
    // The kinds of the settings' entries.
    static constexpr Ekr::s32 cOptionSlider = 0;
    static constexpr Ekr::s32 cOptionList = 1;

    // The defaults: full screen at the primary display's size, vertical sync 1, brightness 0.4,
    // low texture detail, low shadows, anti-aliasing and ambient occlusion on, far grass, every
    // post effect.
    tAppGraphicsSettings() noexcept;

    // Start-up: reads the folder's file (when there is a folder; true when it was a settings
    // document), writes the settings back, hands the ground cover its distance and commits.
    // Without a settings document (a first start) on a software rasteriser the settings are
    // first lowered to what it draws at a playable rate on the processors the program may run on
    // (`fSuitSoftwareRasteriser`; the second form is given their count).
    bool fLoad(const Ekr::tFilePathPtr& folder);
    bool fLoad(const Ekr::tFilePathPtr& folder, Ekr::u32 processors);
    // No ambient occlusion, no anti-aliasing and the low post effects (no bloom, no depth of
    // field): what a software rasteriser on eight threads draws at about 30 frames a second at
    // 1280 x 720 and 60 at 640 x 360 while its machine is not otherwise busy. The fog and the
    // tone map stay: the picture keeps its light. With fewer than `cShadowedProcessors`
    // processors to draw on the shadows go too (their map is a third of such a frame), and so
    // do the post effects (even the low ones took more than half of such a frame).
    void fSuitSoftwareRasteriser(Ekr::u32 processors) noexcept;
    static constexpr Ekr::u32 cShadowedProcessors = 4;
    // Writes the settings to the folder's file (false when there is no folder or that fails) and
    // commits them either way.
    bool fSave(const Ekr::tFilePathPtr& folder) const;
    // The file's elements, read into or written from these settings.
    void fRead(const Ekr::tXmlNode& root) noexcept;
    void fWrite(const Ekr::tXmlNode& root) const;
    // Hands the ground cover its distance setting.
    void fApplyGroundCover() const noexcept;
    // Hands the post effects the occlusion and anti-aliasing switches and what the post-effect
    // level allows: depth of field from medium on, the bloom's levels (none low, the two
    // largest medium, all four high). Their sequences take them at the next rebuild. The level
    // "Off" draws none of them: the screen's post effects are not allowed.
    void fGivePostEffects(tGamePostEffectManager& postEffects) const noexcept;
    Ekr::u32 fBloomLevels() const noexcept;
    bool fDepthOfField() const noexcept
    {
        return mPostEffects == cPostEffectsMedium || mPostEffects == cPostEffectsHigh;
    }
    // Tries the settings on the screen and the post effects (either may be null): the shadows
    // when their quality changed, the post effects' switches (`fGivePostEffects`), a new display
    // mode when the size or full screen changed (else the post effects rebuild their sequences),
    // vertical sync when it changed, the ground cover; then notes what was applied.
    void fApply(Ekr::Gfx::tAppScreen* screen, tGamePostEffectManager* postEffects);

    // The shadows of the quality (0 off, 1 low, 2 medium, 3 high): the maps' side, the cascade
    // count, the split distances and the cascades' values; 0 for quality 0 and indices above 3.
    Ekr::s32 fShadowMapSize() const noexcept;
    Ekr::s32 fShadowCascadeCount() const noexcept;
    Ekr::f32 fShadowSplitDistance(Ekr::u32 index) const noexcept;
    Ekr::f32 fShadowCascadeParam(Ekr::u32 index) const noexcept;
    bool fShadowsEnabled() const noexcept { return mShadowQuality != 0; }
    // Full screen, also while the platform shows its big picture.
    bool fIsFullscreen() const noexcept;

    // The display modes of the options screen: unique sizes, by width then height; empty until
    // the first capture. The entry nearest a size by |dw| + |dh| (0 with none nearer than
    // 10000; the earlier entry on a tie).
    struct tDisplayModeEntry
    {
        Ekr::tLocalizedString mLabel;
        Ekr::u32 mWidth = 0;
        Ekr::u32 mHeight = 0;
    };
    static const Ekr::tGrowableArray<tDisplayModeEntry>& fDisplayModes() noexcept;
    // The modes of the screen's device (1280 x 720 without one).
    static void fBuildDisplayModeList(Ekr::Gfx::tAppScreen* screen);
    // Adds the sizes the list lacks and sorts it; empties it.
    static void fAddDisplayModes(const Ekr::tGrowableArray<Ekr::tDisplayMode>& modes);
    static void fClearDisplayModes() noexcept;
    static Ekr::s32 fClosestDisplayMode(Ekr::s32 width, Ekr::s32 height) noexcept;
    // The copy last loaded, captured, kept or saved.
    static const tAppGraphicsSettings& fCommitted() noexcept;

    // The options screen's operations. A setting or option index outside its entry reads 0 or
    // the empty text and sets nothing.
    void fSetToDefault(Ekr::Gfx::tAppScreen* screen);
    void fCaptureSettings(Ekr::Gfx::tAppScreen* screen);
    void fResolveChanges(bool keep, const Ekr::tFilePathPtr& folder, Ekr::Gfx::tAppScreen* screen,
                         tGamePostEffectManager* postEffects);
    void fSetBrightness(Ekr::f32 brightness, Ekr::Gfx::tAppScreen* screen);
    void fSetResolutionIndex(Ekr::s32 index) noexcept;
    void fSetTextureDetail(Ekr::s32 detail, Ekr::Gfx::tAppScreen* screen) noexcept;
    Ekr::s32 fSettingOption(Ekr::s32 setting) const noexcept;
    void fSetSettingOption(Ekr::s32 setting, Ekr::s32 option, Ekr::Gfx::tAppScreen* screen) noexcept;
    static Ekr::s32 fSettingType(Ekr::s32 setting) noexcept;
    static Ekr::s32 fSettingOptionCount(Ekr::s32 setting) noexcept;
    // The localisation keys of a setting's name, description, option names and option
    // descriptions; null where it has none.
    static const char* fSettingName(Ekr::s32 setting) noexcept;
    static const char* fSettingDesc(Ekr::s32 setting) noexcept;
    static const char* fSettingOptionKey(Ekr::s32 setting, Ekr::s32 option) noexcept;
    static const char* fSettingOptionDescKey(Ekr::s32 setting, Ekr::s32 option) noexcept;
    // The UI class (names in the order of the options screen's calls), registered with the
    // application's other UI classes.
    static void fExportDataStore();

    Ekr::s32 mResolutionIndex = 0;
    Ekr::s32 mWidth = 0;
    Ekr::s32 mHeight = 0;
    // 0 off, 1 every frame ("Graphics_Vsync_60"), 2 every other frame ("Graphics_Vsync_30").
    Ekr::s32 mVsync = 1;
    // 0 off, 1 low, 2 medium, 3 high.
    Ekr::s32 mShadowQuality = 1;
    Ekr::s32 mAntiAlias = 1;
    // 0 disabled, 1 short, 2 medium, 3 far ("Graphics_GrassDistance_Disabled" .. "_Far").
    Ekr::s32 mGrassDistance = 3;
    Ekr::s32 mSsao = 1;
    // The post effects beyond fog and the tone map ("Graphics_PostEffects_Low" .. "_High"), or
    // none at all, not even those ("Graphics_PostEffects_Off": stored as 3, after the others, so
    // that files keep what their values meant; the options screen lists it first).
    static constexpr Ekr::s32 cPostEffectsLow = 0;
    static constexpr Ekr::s32 cPostEffectsMedium = 1;
    static constexpr Ekr::s32 cPostEffectsHigh = 2;
    static constexpr Ekr::s32 cPostEffectsOff = 3;
    Ekr::s32 mPostEffects = cPostEffectsHigh;
    Ekr::s32 mFullscreen = 1;
    // 0 low, 1 medium, 2 high.
    Ekr::s32 mTextureDetail = 0;
    Ekr::f32 mBrightness = 0.4f;

    // What was last applied to the screen.
    Ekr::s32 mAppliedWidth = 0;
    Ekr::s32 mAppliedHeight = 0;
    Ekr::u8 mAppliedFullscreen = 0;
    Ekr::u8 mAppliedVsync = 0;
    Ekr::u8 mAppliedShadowQuality = 0;

private:
    void fSnapshotApplied() noexcept;
};
} // namespace Gav
