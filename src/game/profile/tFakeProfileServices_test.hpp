#pragma once

// The profile services a test gives the answers it sets; a test that sets the save queue's answer
// has saves queued.

#include "game/profile/tProfileServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeProfileServices : public tFakeService<tProfileServices>
{
public:
    using tFakeService::tFakeService;

    tFakeAnswer<void(Ekr::tSaveTask*)> mQueueSave;
    tFakeAnswer<bool()> mSavesBusy;

    bool fQueuesSaves() const override { return mQueueSave ? true : fBase().fQueuesSaves(); }
    void fQueueSave(Ekr::tSaveTask* task) override
    {
        return fAnswer(
            mQueueSave, [&] { return fBase().fQueueSave(task); },
            [&] { return tProfileServices::fQueueSave(task); }, task);
    }
    bool fSavesBusy() const override
    {
        return fAnswer(mSavesBusy, [&] { return fBase().fSavesBusy(); }, [&] { return tProfileServices::fSavesBusy(); });
    }
    Ekr::u32 fLevelRowCount(Ekr::s32 table) const override { return fBase().fLevelRowCount(table); }
    Ekr::s32 fLevelDlcNumber(Ekr::s32 table, Ekr::s32 row) const override
    {
        return fBase().fLevelDlcNumber(table, row);
    }
};
} // namespace Gav
