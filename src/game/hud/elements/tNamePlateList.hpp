#pragma once

// The name plates over players and units, drawn by the HUD movie: native code holds one handle
// per plate and tells the movie when a plate is added (its id), moves or fades (id, x, y,
// opacity) and is removed (id), through three functions the HUD names when it sets the list up.
// Ids are never reused while the list lives. Main thread only.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/ui/tFuiFunction.hpp"

#include <string>

namespace Gav
{
class tNamePlate : public Ekr::tRefCounter
{
public:
    tNamePlate(Ekr::s32 id, Ekr::tFuiPlayer* movie, const std::string& updateName);

    Ekr::s32 fId() const noexcept { return mId; }
    // Calls the update function with the id, the screen position and the opacity.
    void fUpdate(Ekr::f32 x, Ekr::f32 y, Ekr::f32 opacity) const;
    // The updates go to another movie's function of that name from now on.
    void fRebind(Ekr::tFuiPlayer* movie, const std::string& updateName);

private:
    Ekr::s32 mId;
    Ekr::tFuiFunction mUpdate;
};
using tNamePlatePtr = Ekr::tRefCounterPtr<tNamePlate>;

class tNamePlateList
{
public:
    // Keeps the movie and the three function names; every plate handle is dropped without the
    // movie hearing of it. The id counter goes on.
    void fSetup(Ekr::tFuiPlayer* movie, const char* addName, const char* removeName, const char* updateName);
    // Keeps every plate for another movie that has the same three functions (the HUD loaded
    // again for a view that changed): each plate is told to it as added, with its id, and its
    // updates go to it. Without a movie the plates are dropped, as by `fSetup`.
    void fMoveTo(Ekr::tFuiPlayer* movie);
    // A new plate, told to the movie; null while no movie is set.
    tNamePlatePtr fAdd();
    // The movie hears of the plate's removal and the handle goes (the last handle takes its
    // place); nothing without a movie or for a null handle.
    void fRemove(const tNamePlatePtr& plate);

    const Ekr::tGrowableArray<tNamePlatePtr>& fPlates() const noexcept { return mPlates; }
    Ekr::tFuiPlayer* fMovie() const noexcept { return mMovie.fGetRawPtr(); }

private:
    Ekr::tFuiPlayerPtr mMovie;
    std::string mAddName;
    std::string mRemoveName;
    std::string mUpdateName;
    Ekr::tFuiFunction mAdd;
    Ekr::tFuiFunction mRemove;
    Ekr::tGrowableArray<tNamePlatePtr> mPlates;
    Ekr::s32 mNextId = 0;
};
} // namespace Gav
