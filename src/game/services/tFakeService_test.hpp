#pragma once

// A test's fake of a service: it answers from the moment it is made until it goes (or until
// fEnd), then what answered before it does again. What a test does not fake it leaves to the
// interface's own answers, or, made over the installed one, to that (a test changing one
// answer of a fixture's fake); an answer set to nullptr is the interface's own.
//
//     tFakeUnitServices units;
//     units.mPlayerCount = [] { return 2u; };

#include "game/services/tService.hpp"

#include <cstddef>
#include <functional>
#include <utility>

namespace Gav
{
// One answer of a fake: the test's function once it sets one; nothing set, the answer of
// what the fake was made over; set to nullptr, the interface's own answer.
template <class tSignature>
class tFakeAnswer
{
public:
    tFakeAnswer() = default;
    template <class tFunction>
    tFakeAnswer& operator=(tFunction&& function)
    {
        mFunction = std::forward<tFunction>(function);
        mState = mFunction ? cSet : cNone;
        return *this;
    }
    tFakeAnswer& operator=(std::nullptr_t) noexcept
    {
        mFunction = nullptr;
        mState = cNone;
        return *this;
    }
    // Back to nothing set.
    void fReset() noexcept
    {
        mFunction = nullptr;
        mState = cUnset;
    }
    explicit operator bool() const noexcept { return mState == cSet; }
    bool fUnset() const noexcept { return mState == cUnset; }
    template <class... tArgs>
    decltype(auto) operator()(tArgs&&... args) const
    {
        return mFunction(std::forward<tArgs>(args)...);
    }

private:
    std::function<tSignature> mFunction;
    enum
    {
        cUnset,
        cSet,
        cNone
    } mState = cUnset;
};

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
    // The answer: the test's function, else the base's, else the interface's own (the base's
    // and the interface's calls given as functions).
    template <class tAnswer, class tBaseCall, class tOwnCall, class... tArgs>
    static decltype(auto) fAnswer(const tAnswer& answer, tBaseCall&& base, tOwnCall&& own, tArgs&&... args)
    {
        if (answer)
        {
            return answer(std::forward<tArgs>(args)...);
        }
        if (answer.fUnset())
        {
            return base();
        }
        return own();
    }

private:
    typename T::tScoped mScope;
    T& mBase;
};
} // namespace Gav
