/*
 * Keeps native plate handles and the movie's drawn plates in step by calling movie functions
 * looked up by name. The list owns the add and remove functions, while each plate owns its update
 * function, so a holder can move its plate without going through the list. The id is the only link
 * between a handle and what the movie draws.
 */
#include "game/hud/elements/tNamePlateList.hpp"

namespace Gav
{
tNamePlate::tNamePlate(Ekr::s32 id, Ekr::tFuiPlayer* movie, const std::string& updateName) : mId(id)
{
    mUpdate.fCreate(updateName, movie);
}

void tNamePlate::fUpdate(Ekr::f32 x, Ekr::f32 y, Ekr::f32 opacity) const
{
    const Platform::Flash::tArgument arguments[] = {
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(mId)),
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(x)),
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(y)),
        Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(opacity)),
    };
    mUpdate.fExecute(arguments, 4);
}

void tNamePlate::fRebind(Ekr::tFuiPlayer* movie, const std::string& updateName)
{
    mUpdate.fCreate(updateName, movie);
}

void tNamePlateList::fSetup(Ekr::tFuiPlayer* movie, const char* addName, const char* removeName,
                            const char* updateName)
{
    if (mMovie.fGetRawPtr() != movie)
    {
        mMovie = Ekr::tFuiPlayerPtr(movie);
    }
    // Callers may still hold dropped plates, which is why mNextId is not reset: a new plate cannot
    // share an id with one of them.
    mPlates.fSetCount(0);
    // A std::string cannot be assigned a null pointer, so a null name becomes an empty one.
    mAddName = addName != nullptr ? addName : "";
    mRemoveName = removeName != nullptr ? removeName : "";
    mUpdateName = updateName != nullptr ? updateName : "";
    mAdd.fCreate(mAddName, movie);
    mRemove.fCreate(mRemoveName, movie);
}

void tNamePlateList::fMoveTo(Ekr::tFuiPlayer* movie)
{
    if (mMovie.fGetRawPtr() != movie)
    {
        mMovie = Ekr::tFuiPlayerPtr(movie);
    }
    // Bound to the new movie before the loop below, or the plates would be announced to the old
    // one.
    mAdd.fCreate(mAddName, movie);
    mRemove.fCreate(mRemoveName, movie);
    if (movie == nullptr)
    {
        mPlates.fSetCount(0);
        return;
    }
    for (const tNamePlatePtr& plate : mPlates)
    {
        // Changes the plate object itself, so handles held elsewhere follow to the new movie too.
        plate->fRebind(movie, mUpdateName);
        const Platform::Flash::tArgument id = Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(plate->fId()));
        mAdd.fExecute(&id, 1);
    }
}

tNamePlatePtr tNamePlateList::fAdd()
{
    if (!mMovie)
    {
        return tNamePlatePtr();
    }
    // The id is taken only after the movie check, so failed calls use none up.
    const tNamePlatePtr plate(new tNamePlate(mNextId++, mMovie.fGetRawPtr(), mUpdateName));
    const Platform::Flash::tArgument id = Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(plate->fId()));
    mAdd.fExecute(&id, 1);
    mPlates.fPushBack(plate);
    return plate;
}

void tNamePlateList::fRemove(const tNamePlatePtr& plate)
{
    if (!mMovie || !plate)
    {
        return;
    }
    const Platform::Flash::tArgument id = Ekr::tFuiFunction::fNumber(static_cast<Ekr::f64>(plate->fId()));
    mRemove.fExecute(&id, 1);
    for (Ekr::u32 i = 0; i < mPlates.fCount(); ++i)
    {
        if (mPlates[i] == plate)
        {
            // The last handle takes the place of the one that goes.
            const tNamePlatePtr keep = plate;
            // The argument may refer to this very element, so the copy keeps the plate alive
            // through the overwrite, and the break leaves before the altered reference is compared
            // again.
            mPlates[i] = mPlates[mPlates.fCount() - 1];
            mPlates.fSetCount(mPlates.fCount() - 1);
            break;
        }
    }
}
} // namespace Gav
