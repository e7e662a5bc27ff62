#include "game/app/tGameApp.hpp"

#include "engine/resource/tables/DataTableCellTypes.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
TEST(tGameApp, ConstructionInstallsTheFlagConversionsInTheEngine)
{
    Ekr::fSetGameEnumConverters(nullptr, nullptr);
    {
        const tGameApp app;
        // Id 26 is the surface types, whose twelfth entry is "WATER"; id 40 names nothing.
        EXPECT_EQ(Ekr::fLookupGameEnum(26, Ekr::tStringPtr("WATER")).mValue, 11);
        EXPECT_EQ(Ekr::fLookupGameEnum(40, Ekr::tStringPtr("WATER")).mValue, -1);
    }
    Ekr::fSetGameEnumConverters(nullptr, nullptr);
}
} // namespace
} // namespace Gav
