#pragma once

// The network ids of the gameplay objects of a networked level. Objects never travel between
// the machines: a message names an object by its id, and the receiving machine turns the id back
// into its own copy. Ids are not agreed on: every machine registers the same objects in the same
// order from the same reset, so each hands out the same ids. The id is kept in the object's logic
// (`tLogic::fSetNetId`); this registry is what sets it. -1 means no id. Main thread only.
//
// Categories and the ids they hand out (a counter is taken, then raised by one):
//   0 players          counter x 100000, counter from 1
//   1 generators       counter x 1000000, counter from 1
//   2 spawned units    base + counter, counter from 10000
//   3 vehicles         base + counter, counter from 1000
//   4 heroes           base + counter, counter from 2000
//   5 turrets          base + counter, counter from 3000
// The base is the net id of the owner or spawner; categories 2 to 5 keep a counter for each
// base, so that each owner's objects are numbered in the owner's order, which every machine
// replays alike even when two players' objects come about at once on different machines (one
// counter shared by all bases would number them in each machine's own order). Ranges may meet: the numbering
// is kept all the same (the machines must agree on it), an id given while another live object holds it is
// logged, and of two live objects with one id the one registered later is found.

#include "engine/base/core/Types.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <array>
#include <vector>

namespace Ekr
{
class tLogic;
}

namespace Gav
{
class tNetObjectRegistry
{
public:
    static constexpr Ekr::s32 cNoId = -1;
    static constexpr Ekr::u32 cCategoryPlayer = 0;
    static constexpr Ekr::u32 cCategoryGenerator = 1;
    static constexpr Ekr::u32 cCategorySpawnedUnit = 2;
    static constexpr Ekr::u32 cCategoryVehicle = 3;
    static constexpr Ekr::u32 cCategoryHero = 4;
    static constexpr Ekr::u32 cCategoryTurret = 5;
    static constexpr Ekr::u32 cCategoryCount = 6;

    // The process's registry, made on first use.
    static tNetObjectRegistry& fInstance();
    // Makes the registry the one `fInstance` gives (null: the process's own again), for a test
    // that plays several machines in one process; the one it replaced.
    static tNetObjectRegistry* fSwapInstance(tNetObjectRegistry* registry) noexcept;

    tNetObjectRegistry() { fReset(); }
    tNetObjectRegistry(const tNetObjectRegistry&) = delete;
    tNetObjectRegistry& operator=(const tNetObjectRegistry&) = delete;

    // Forgets every object and starts each category's counter over (the start of a networked
    // level).
    void fReset();
    // The id the logic now has; -1, changing nothing, for a base of -1, a null logic or a
    // category above 5. Categories 0 and 1 ignore the base.
    Ekr::s32 fRegister(Ekr::u32 category, Ekr::s32 base, Ekr::tLogic* logic);
    // A player by its number in the session's player list (0 for the first), whatever order
    // the seats get their players in: the id registering the list in order gives, (number + 1)
    // x 100000, with the players' counter moved past it. -1, changing nothing, for a null logic
    // or a number outside 0 to cMaxPlayerNumber.
    static constexpr Ekr::s32 cMaxPlayerNumber = 21473;
    Ekr::s32 fRegisterPlayer(Ekr::s32 number, Ekr::tLogic* logic);
    // An object of categories 2 to 5 registered last in its category under its base gives its
    // number back for the base's next registration, as though it had never taken it (a turret
    // that stood where another machine's turret won the site, which that machine never
    // numbered). False, changing nothing, when the id is not base + the number the base last
    // took, or for categories 0 and 1.
    bool fGiveBackLast(Ekr::u32 category, Ekr::s32 base, Ekr::s32 id);
    // A number of categories 2 to 5 under the base taken for an object another machine
    // registered and this one does not make (a turret whose placement could not be replayed
    // here), so that the base's objects registered after it get that machine's ids. False,
    // changing nothing, for categories 0 and 1, those above 5 and base -1.
    bool fPassOverNumber(Ekr::u32 category, Ekr::s32 base);
    // The logic takes again an id this machine gave before to one that is gone (a turret that
    // comes back as it stood, with the number every machine knows it by); -1, changing nothing,
    // for a null logic, id -1 or an id a live logic holds.
    Ekr::s32 fRegisterAgain(Ekr::s32 id, Ekr::tLogic* logic);
    // The live logic of that id, the newest registered first; null for -1 or an unknown id.
    // Entries of logics that died are dropped on the way (the last entry takes their place).
    Ekr::tLogic* fFind(Ekr::s32 id);
    // Entries kept, dead ones not yet dropped included.
    Ekr::u32 fCount() const noexcept { return static_cast<Ekr::u32>(mObjects.size()); }
    // Ids given while another live object held them, since the last reset.
    Ekr::u32 fCollisions() const noexcept { return mCollisions; }
    // The logic of an entry (null once it died).
    Ekr::tLogic* fEntry(Ekr::u32 index) const noexcept { return mObjects[index].fGet(); }

private:
    // Gives the logic the id and files it.
    Ekr::s32 fAdd(Ekr::u32 id, Ekr::tLogic& logic);

    // The counter of a category's registrations under one base (categories 2 to 5).
    struct tBaseCounter
    {
        Ekr::u32 mCategory = 0;
        Ekr::s32 mBase = cNoId;
        Ekr::s32 mNext = 0;
    };
    tBaseCounter& fCounterOf(Ekr::u32 category, Ekr::s32 base);

    std::vector<Ekr::tEntityWeakPtr> mObjects;
    // The players' and the generators' counters, and each category's first number.
    std::array<Ekr::s32, cCategoryCount> mNextNumber{};
    std::vector<tBaseCounter> mBaseCounters;
    Ekr::u32 mCollisions = 0;
};
} // namespace Gav
