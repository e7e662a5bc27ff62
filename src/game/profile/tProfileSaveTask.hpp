#pragma once

// The save of the user profile: a save task whose work runs on one of the engine's workers.
// The work frames the sealed profile archive as the profile blob (ProfileStorage.hpp) and
// stores it through the user's profile store, which adds the check byte and writes Steam's
// "profile" file. A user without a store, a refused write, or work that a shutting-down worker
// pool throws away unrun, all end the task failed; the task always ends. The debug switch
// "Debug_Profile_FailSaveWrites" makes the next saves' writes stop half-way.

#include "engine/base/files/FileSystem.hpp"
#include "engine/resource/save/tSaveTask.hpp"
#include "engine/user/tUser.hpp"

namespace Gav
{
class tProfileSaveTask : public Ekr::tSaveTask
{
public:
    // Takes the archive's bytes over (the caller's array is left empty).
    tProfileSaveTask(Ekr::tUser* user, Ekr::tByteArray& archive);
    ~tProfileSaveTask() override;

    // The base start, then the work goes to a worker.
    bool fStart() override;
    // Once the work has ended; `fFailed` then tells whether it stored the profile.
    bool fIsFinished() override;
    // After a stored profile the user's loaded copy becomes the stored blob; a failed save is
    // logged.
    void fOnFinished() override;

    Ekr::tUser* fUser() const noexcept { return mUser.fGetRawPtr(); }

    // What the worker does and reports; shared by the task and the worker's job.
    class tWork;

private:
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    Ekr::tRefCounterPtr<tWork> mWork;
};
} // namespace Gav
