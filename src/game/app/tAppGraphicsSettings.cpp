/*
 * Loads the player's graphics settings from an XML file over the values already held and passes
 * the grass distance on to the ground cover. An attribute that is absent or refused keeps its
 * member's present value, so a second load starts from the first one's results. Loading only
 * stores values; a new grass distance reaches the engine when fApply runs afterwards.
 */
#include "game/app/tAppGraphicsSettings.hpp"

#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/xml/tXml.hpp"

namespace Gav
{
namespace
{
// A size of 0 or beyond what any screen has is refused.
constexpr Ekr::s32 cLargestSide = 16384;

void fReadSide(const Ekr::tXmlNode& root, const char* name, Ekr::u32& side)
{
    Ekr::s32 value = 0;
    // Checked while still signed: a negative side cast first would become a huge unsigned one.
    if (root.fQueryS32(name, value) && value > 0 && value <= cLargestSide)
    {
        side = static_cast<Ekr::u32>(value);
    }
}

void fReadFlag(const Ekr::tXmlNode& root, const char* name, Ekr::u32& flag)
{
    Ekr::s32 value = 0;
    if (root.fQueryS32(name, value))
    {
        // Any nonzero number means on, so 2 and -1 both store 1.
        flag = value != 0 ? 1 : 0;
    }
}
} // namespace

bool tAppGraphicsSettings::fLoad(const Ekr::tFilePathPtr& folder)
{
    const Ekr::tFilePathPtr path =
        folder.fEmpty() ? Ekr::tFilePathPtr(cFileName)
                        : Ekr::tFilePathPtr::fConstructPath(folder, Ekr::tFilePathPtr(cFileName));
    Ekr::tXmlReader reader;
    if (!reader.fLoad(path) || reader.fRoot().fIsNull())
    {
        return false;
    }
    const Ekr::tXmlNode root = reader.fRoot();
    fReadSide(root, "Width", mWidth);
    fReadSide(root, "Height", mHeight);
    fReadFlag(root, "FullScreen", mFullScreen);
    fReadFlag(root, "VSync", mVSync);
    fReadFlag(root, "Shadows", mShadowsOn);
    fReadFlag(root, "AmbientOcclusion", mAmbientOcclusion);
    fReadFlag(root, "AntiAliasing", mAntiAliasing);
    Ekr::s32 quality = 0;
    // A refused value doesn't fail the load: 7 is dropped here and fLoad still returns true.
    if (root.fQueryS32("ShadowQuality", quality) && quality >= 0 && quality <= 3)
    {
        mShadowQuality = quality;
    }
    Ekr::s32 grass = 0;
    if (root.fQueryS32("GrassDistance", grass) && grass >= 0 && grass <= 3)
    {
        mGrassDistance = grass;
    }
    return true;
}

void tAppGraphicsSettings::fApply() const noexcept
{
    Ekr::Gfx::tGroundCoverCloud::fApplyGrassDistanceSetting(static_cast<Ekr::u32>(mGrassDistance));
}
} // namespace Gav
