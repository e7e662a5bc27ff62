// A terrain's damage layer on the recording back end, whose textures keep their texels in memory.

#include "engine/gfx/textures/tTerrainDamageLayer.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr::Gfx
{
namespace
{
using DamageLayer = tRecordingDeviceTest;

TEST_F(DamageLayer, MapsTheTerrainOntoItsTextureOfNoDamage)
{
    // A terrain 8 wide and 4 deep placed at (10, 2, -4): the placement takes world points back to
    // its own space, the inverse extents across it. Its centre maps to (0.5, 0.5), its corners to
    // 0 and 1.
    Math::tMat3f toWorld = Math::tMat3f::cIdentity;
    toWorld.fSetTranslation(Math::tVec3f(10.f, 2.f, -4.f));
    tTerrainDamageLayer layer(Math::tVec2f(1.f / 8.f, 1.f / 4.f), toWorld.fInverse());
    EXPECT_EQ(layer.fMapPoint(Math::tVec3f(10.f, 7.f, -4.f)), Math::tVec2f(0.5f, 0.5f));
    EXPECT_EQ(layer.fMapPoint(Math::tVec3f(6.f, 2.f, -6.f)), Math::tVec2f(0.f, 0.f));
    EXPECT_EQ(layer.fMapPoint(Math::tVec3f(14.f, 2.f, -2.f)), Math::tVec2f(1.f, 1.f));
    EXPECT_EQ(layer.fMapPoint(Math::tVec3f(12.f, 2.f, -5.f)), Math::tVec2f(0.75f, 0.25f));

    EXPECT_TRUE(layer.fTexture().fIsNull()) << "no texture before the device makes one";
    ASSERT_TRUE(layer.fCreateTexture(*mDevice));
    ASSERT_NE(layer.fTexture().fPlatformHandle(), nullptr);
    const std::vector<u8>& texel = layer.fTexture().fPlatformHandle()->fResource()->fStorage(0);
    EXPECT_EQ(texel, std::vector<u8>(4, 0)) << "one texel of no damage";
    EXPECT_EQ(layer.fTexture().fAddressU(), cAddressModeClamp);
}
} // namespace
} // namespace Ekr::Gfx
