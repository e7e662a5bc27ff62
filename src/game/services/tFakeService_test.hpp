#pragma once

// A test's fake of a service: it answers from the moment it is made until it goes (or until
// fEnd), then what answered before it does again. What a test does not fake it leaves to the
// interface's own answers, or, made over the installed one, to that (a test changing one
// answer of a fixture's fake).
//
//     tFakeUnitServices units;
//     units.mPlayerCount = [] { return 2u; };

#include "game/services/tService.hpp"

namespace Gav
{
template <class T>
class tFakeService : public T
{
public:
    enum tOver
    {
        cOverDefault,
        cOverInstalled,
    };

    explicit tFakeService(tOver over = cOverDefault) noexcept
        : mScope(*this), mBase(over == cOverInstalled ? mScope.fPrevious() : T::fDefault())
    {
    }
    tFakeService(const tFakeService&) = delete;
    tFakeService& operator=(const tFakeService&) = delete;

    // The fake no longer answers.
    void fEnd() noexcept { mScope.fEnd(); }

protected:
    // What answers where the test sets nothing.
    T& fBase() const noexcept { return mBase; }

private:
    typename T::tScoped mScope;
    T& mBase;
};
} // namespace Gav
