#include "game/level/tPlayerActionNode.hpp"

#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveManager.hpp"

#include "engine/base/debug/Log.hpp"

namespace Gav
{
using namespace Ekr;

namespace
{
// The list at the record's index when that list holds the node; null (logged) otherwise.
template <typename tRecord>
tWaveList* fListOf(const tPlayerActionNode& node, const tPlayerActionNode::tAction& action, tWaveManager* manager,
                   const tRecord*& record)
{
    record = action.mRecord && action.mRecord->fClassId() == tRecord::cClassId
                 ? static_cast<const tRecord*>(action.mRecord.fGetRawPtr())
                 : nullptr;
    tWaveList* list = record != nullptr && manager != nullptr ? manager->fList(record->mListIndex) : nullptr;
    if (list == nullptr || list->fActionNode() != &node || record->mTotalIndex > 0x7fffffffu)
    {
        fLogPrint(LOG_GROUP_NONE, "Warning: a wave-list action (kind %u) names no list of its node; dropped.\n",
                  action.mKind);
        return nullptr;
    }
    return list;
}
} // namespace

bool tPlayerActionNode::fApply(const tAction& action, tWaveManager* manager)
{
    switch (action.mKind)
    {
    case tWaveLaunchedAction::cActionKind:
    {
        const tWaveLaunchedAction* record = nullptr;
        tWaveList* list = fListOf(*this, action, manager, record);
        if (list != nullptr)
        {
            list->fSetAuthorisedIndex(static_cast<s32>(record->mTotalIndex));
        }
        return list != nullptr;
    }
    case tWaveSkippedAction::cActionKind:
    {
        const tWaveSkippedAction* record = nullptr;
        tWaveList* list = fListOf(*this, action, manager, record);
        if (list != nullptr)
        {
            list->fSetSkipToIndex(static_cast<s32>(record->mTotalIndex));
        }
        return list != nullptr;
    }
    case tGeneratorLaunchAction::cActionKind:
    {
        // The launch itself follows from the list's authorised index; the generator must
        // stand where the record says.
        const tLevelLogic* level = tLevelLogic::fCurrent();
        const bool known = action.mRecord && action.mRecord->fClassId() == tGeneratorLaunchAction::cClassId &&
                           level != nullptr;
        const tGeneratorKey key =
            known ? static_cast<const tGeneratorLaunchAction*>(action.mRecord.fGetRawPtr())->mGenerator : tGeneratorKey();
        if (known && level->fFindGeneratorAt(key.mX, key.mZ) != nullptr)
        {
            return true;
        }
        break;
    }
    default:
        break;
    }
    fLogPrint(LOG_GROUP_NONE, "Warning: a network action of kind %u is not handled here; dropped.\n", action.mKind);
    return false;
}
} // namespace Gav
