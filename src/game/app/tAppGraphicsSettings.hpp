#pragma once

// The player's graphics settings, kept in "gfxSettings.xml" in the user folder: the screen's
// size and mode, vertical sync, the shadows, ambient occlusion, anti-aliasing and the ground
// cover's (grass) distance. A missing or unreadable
// file leaves the defaults.
//
// The file's root element carries one attribute per setting:
//   <GraphicsSettings Width="1920" Height="1080" FullScreen="1" VSync="1" Shadows="1" ShadowQuality="2"
//                    AmbientOcclusion="0" AntiAliasing="1" GrassDistance="3"/>

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"

namespace Gav
{
class tAppGraphicsSettings
{
public:
    static constexpr const char* cFileName = "gfxSettings.xml";

    // Reads the file of the folder; false, with every setting as it was, when there is none or
    // it is not a settings document.
    bool fLoad(const Ekr::tFilePathPtr& folder);
    // Hands the settings that have no other way in to the engine: the ground-cover distance.
    void fApply() const noexcept;

    Ekr::u32 mWidth = 1280;
    Ekr::u32 mHeight = 720;
    Ekr::u32 mFullScreen = 0;
    Ekr::u32 mVSync = 1;
    Ekr::u32 mShadowsOn = 1;
    Ekr::s32 mShadowQuality = 1;
    // Off until the occlusion passes write their targets.
    Ekr::u32 mAmbientOcclusion = 0;
    Ekr::u32 mAntiAliasing = 1;
    // 0 disabled, 1 short, 2 medium, 3 far ("Graphics_GrassDistance_Disabled" .. "_Far").
    Ekr::s32 mGrassDistance = 3;
};
} // namespace Gav
