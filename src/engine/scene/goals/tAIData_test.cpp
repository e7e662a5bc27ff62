/*
 * Checks which flag changes are announced and with which event id, from native code and from
 * script. A recording logic is attached to an entity and also owns the flags, so an event sent to
 * that entity comes back to the logic, where its id and context can be compared. The remaining
 * cases take away the entity, the owner or the announce bit and expect the value to change without
 * an event.
 */
#include "engine/scene/goals/tAIData.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr
{
namespace
{
// Records every event its entity offers it, and the context's integer when there is one.
class tAIDataRecordingLogic : public tLogic
{
public:
    bool fHandleLogicEvent(const tLogicEvent& event) override
    {
        mIds.push_back(event.mId);
        const tIntEventContext* context = event.fContextAs<tIntEventContext>();
        // -1 marks an event without an integer context.
        mContexts.push_back(context != nullptr ? context->mValue : -1);
        return true;
    }
    std::vector<u32> mIds;
    std::vector<s32> mContexts;
};

struct tAIDataOwned
{
    tAIDataOwned()
    {
        mEntity->fAcquireLogic(mLogic.fGetRawPtr());
        mData.fSetFlagCount(8);
    }
    tRefCounterPtr<tEntity> mEntity{new tEntity()};
    tRefCounterPtr<tAIDataRecordingLogic> mLogic{new tAIDataRecordingLogic()};
    // Declared after mLogic because it is initialised from it; members are built in declaration
    // order.
    AI::tAIData mData{mLogic.fGetRawPtr()};
};
} // namespace

TEST(AIData, AnnouncedChangesReachTheOwnersEntity)
{
    tAIDataOwned owned;
    AI::tAIData& data = owned.mData;
    data.fSetValue(3, 1, nullptr);
    EXPECT_EQ(data.fValue(3), 1u);
    data.fSetValue(3, 7, nullptr); // already set: nothing sent
    data.fSetValue(3, 0, new tIntEventContext(5));
    data.fSetValue(1, 1, nullptr);
    // 65535 + 2 * 3 + 1, then the same flag cleared, then 65535 + 2 * 1 + 1. The 7 sent nothing,
    // since any nonzero value counts as 1.
    EXPECT_EQ(owned.mLogic->mIds, (std::vector<u32>{65542, 65541, 65538}));
    EXPECT_EQ(owned.mLogic->mContexts, (std::vector<s32>{-1, 5, -1}));

    // Past the flags: reads 0, changes and sends nothing.
    data.fSetValue(8, 1, nullptr);
    EXPECT_EQ(data.fValue(8), 0u);
    EXPECT_EQ(data.fValue(0xFFFFFFFF), 0u);
    EXPECT_EQ(owned.mLogic->mIds.size(), 3u);

    // A flag with its announce bit clear changes silently.
    data.fFlags()[2] = 0;
    data.fSetValue(2, 1, nullptr);
    EXPECT_EQ(data.fValue(2), 1u);
    EXPECT_EQ(data.fFlags()[2], 1u);
    EXPECT_EQ(owned.mLogic->mIds.size(), 3u);
}

TEST(AIData, AnOwnerWithoutEntityOrNoOwnerChangesSilently)
{
    // Never given to an entity, so fSetValue finds an owner but no entity to tell.
    tRefCounterPtr<tAIDataRecordingLogic> loose(new tAIDataRecordingLogic());
    AI::tAIData data(loose.fGetRawPtr());
    data.fSetFlagCount(2);
    data.fSetValue(1, 1, nullptr);
    EXPECT_EQ(data.fValue(1), 1u);
    AI::tAIData ownerless;
    ownerless.fSetFlagCount(1);
    ownerless.fSetValue(0, 1, nullptr);
    EXPECT_EQ(ownerless.fValue(0), 1u);
    EXPECT_TRUE(loose->mIds.empty());
}

class AIDataScript : public tScriptTestVm
{
};

TEST_F(AIDataScript, ScriptReadsAndSetsFlagsAsIntegers)
{
    AI::fExportAIData(fVm());
    tAIDataOwned owned;
    fVm().fRootTable().fSetInstance("data", &owned.mData);
    EXPECT_EQ(fEval<s32>("data.Value(4)"), 0);
    ASSERT_TRUE(fRun("data.SetValue(4, 3); data.SetValue(20, 1);"));
    EXPECT_EQ(fEval<s32>("data.Value(4)"), 1);
    EXPECT_EQ(fEval<s32>("data.Value(20)"), 0);
    // Only flag 4 reports, as 65535 + 8 + 1; index 20 lies past the eight flags.
    EXPECT_EQ(owned.mLogic->mIds, (std::vector<u32>{65544}));
    // An AIData made by script starts without flags, so even index 0 reads 0.
    EXPECT_EQ(fEval<s32>("AI.AIData().Value(0)"), 0);
}
} // namespace Ekr
