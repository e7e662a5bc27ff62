#include "game/services/tService.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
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
    tGreeter::fUninstall(first);
    EXPECT_EQ(tGreeter::fGet().fGreet(), 2) << "a later application's service stays";
    tGreeter::fUninstall(second);
    EXPECT_FALSE(tGreeter::fIsInstalled());
    EXPECT_EQ(&tGreeter::fGet(), &tGreeter::fDefault());
}
} // namespace
} // namespace Gav
