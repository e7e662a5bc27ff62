#include "game/app/content/tGameAppContent.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// Letting go of the kept content ends the trigger-volume table's part as the level's instance
// only when the content's own view is that instance: a table another owner installed stays.
TEST(GameAppContent, ReleaseDropsOnlyItsOwnTriggerVolumeInstance)
{
    const tTriggerVolumeTablePtr own(new tTriggerVolumeTable(Ekr::tResourcePtr()));
    const tTriggerVolumeTablePtr other(new tTriggerVolumeTable(Ekr::tResourcePtr()));
    {
        tGameAppContent content;
        content.fSetRowView(tGameAppContent::cTriggerVolumeView, own.fGetRawPtr());
        tTriggerVolumeTable::fSetInstance(other.fGetRawPtr());
        content.fRelease();
        EXPECT_EQ(tTriggerVolumeTable::fInstance(), other.fGetRawPtr());
        EXPECT_FALSE(content.fRowView(tGameAppContent::cTriggerVolumeView));
    }
    {
        tGameAppContent content;
        content.fSetRowView(tGameAppContent::cTriggerVolumeView, own.fGetRawPtr());
        tTriggerVolumeTable::fSetInstance(own.fGetRawPtr());
        content.fRelease();
        EXPECT_EQ(tTriggerVolumeTable::fInstance(), nullptr);
    }
    tTriggerVolumeTable::fSetInstance(nullptr);
}

// Kept-table slots beyond the list are neither read nor written, and vehicle tables are found
// by their key alone.
TEST(GameAppContent, SlotsOutsideTheListsAnswerEmpty)
{
    tGameAppContent content;
    EXPECT_EQ(content.fKeptTable(tGameAppContent::cKeptTableCount), nullptr);
    content.fSetKeptTable(tGameAppContent::cKeptTableCount, Ekr::tResourcePtr());
    EXPECT_EQ(content.fKeptTable(tGameAppContent::cBreakablesTable), nullptr);
    EXPECT_FALSE(content.fVehicleTable(Ekr::tStringPtr("DEFAULT")));
    EXPECT_EQ(content.fDebrisRecord(tGameAppContent::cDebrisRecordCount), nullptr);
    EXPECT_NE(content.fDebrisRecord(tGameAppContent::cDebrisRecordCount - 1), nullptr);
    EXPECT_EQ(content.fComboValue(0), 0.0f);
}
} // namespace
} // namespace Gav
