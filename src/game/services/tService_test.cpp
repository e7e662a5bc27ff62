/*
 * Checks through two small interfaces which implementation answers after scopes, installs and
 * removals, and which of those changes an interface is told of. Each interface has one static slot
 * that outlives a test, so a test has to leave it empty. The implementations are locals, so the
 * slot must let go of them before they are destroyed.
 */
#include "game/services/tService.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
// Must stay constructible without arguments and not abstract: fDefault makes one to answer while
// the slot is empty.
class tGreeter : public tService<tGreeter>
{
public:
    virtual ~tGreeter() = default;
    virtual int fGreet() { return 0; }
};

class tNumberGreeter : public tGreeter
{
public:
    explicit tNumberGreeter(int number) : mNumber(number) {}
    int fGreet() override { return mNumber; }
    int mNumber;
};

TEST(Service, ScopesNestAndEachEndPutsBackTheOneBefore)
{
    EXPECT_FALSE(tGreeter::fIsInstalled());
    EXPECT_EQ(tGreeter::fGet().fGreet(), 0) << "the interface's own answer";
    tNumberGreeter one(1);
    {
        tGreeter::tScoped first(one);
        EXPECT_EQ(tGreeter::fGet().fGreet(), 1);
        // The slot was empty before this scope, so the stored pointer is null and fPrevious falls
        // back to fDefault.
        EXPECT_EQ(first.fPrevious().fGreet(), 0);
        tNumberGreeter two(2);
        {
            tGreeter::tScoped second(two);
            EXPECT_EQ(tGreeter::fGet().fGreet(), 2);
            EXPECT_EQ(&second.fPrevious(), &one);
        }
        EXPECT_EQ(tGreeter::fGet().fGreet(), 1);
    }
    EXPECT_FALSE(tGreeter::fIsInstalled());
}

TEST(Service, AnApplicationTakesOutOnlyItsOwnService)
{
    tNumberGreeter first(1);
    tNumberGreeter second(2);
    tGreeter::fInstall(first);
    tGreeter::fInstall(second);
    // The slot holds second, so the compare with first fails and nothing changes.
    tGreeter::fUninstall(first);
    EXPECT_EQ(tGreeter::fGet().fGreet(), 2) << "a later application's service stays";
    tGreeter::fUninstall(second);
    EXPECT_FALSE(tGreeter::fIsInstalled());
    EXPECT_EQ(&tGreeter::fGet(), &tGreeter::fDefault());
}
// An interface that hears the changes: each change of what answers, with null when its own
// answers are back; a change that does not happen (an install over one, a removal of one that
// does not answer) is not heard.
class tListened : public tService<tListened>
{
public:
    virtual ~tListened() = default;
    static void fOnInstalled(tListened* installed) noexcept { sHeard.push_back(installed); }
    static inline std::vector<tListened*> sHeard;
};

TEST(Service, TheInterfaceHearsEachChangeOfWhatAnswers)
{
    tListened a;
    tListened b;
    tListened::fInstall(a);
    tListened::fInstallIfNone(b);
    {
        tListened::tScoped scope(b);
        tListened::fUninstall(a);
        // Puts a back; the destructor then finds the scope ended and does nothing, so a is not
        // heard twice.
        scope.fEnd();
    }
    tListened::fUninstall(b);
    tListened::fUninstall(a);
    tListened::fInstallIfNone(b);
    tListened::fUninstall(b);
    EXPECT_EQ(tListened::sHeard, (std::vector<tListened*>{&a, &b, &a, nullptr, &b, nullptr}));
}
} // namespace
} // namespace Gav
