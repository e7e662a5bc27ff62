#pragma once

// Calls of ActionScript functions with a few number arguments, made once for a movie and called
// every frame: the relay's and the HUD's. Every argument is a number holding a double; a whole
// value is passed as an unsigned 32-bit number (so -1 arrives as 4294967295).

#include "engine/ui/tFuiFunction.hpp"

#include <string_view>

namespace Gav
{
template <Ekr::u32 N>
class tFuiCall : public Ekr::tFuiFunctionWith<N>
{
public:
    tFuiCall() noexcept { fResetArguments(); }

    // The function of the path in the player's movie (none without a player).
    void fBind(Ekr::tFuiPlayer* player, std::string_view path) { this->fCreate(path, player); }
    // No function and no movie held; the arguments numbers again.
    void fUnbind() noexcept
    {
        this->mPlayer.fRelease();
        this->mName = 0;
        fResetArguments();
    }
    bool fBound() const noexcept { return this->mPlayer && this->mName != 0; }

    void fSetUInt(Ekr::u32 index, Ekr::u32 value) noexcept
    {
        if (index < N)
        {
            this->mArguments[index].mNumber = static_cast<Ekr::f64>(value);
        }
    }
    void fSetFloat(Ekr::u32 index, Ekr::f32 value) noexcept
    {
        if (index < N)
        {
            this->mArguments[index].mNumber = static_cast<Ekr::f64>(value);
        }
    }
    // Calls with the first `count` arguments as set.
    void fExecuteWith(Ekr::u32 count) const { this->fExecute(this->mArguments, count < N ? count : N); }

    void fCallUInt(Ekr::u32 value)
    {
        fSetUInt(0, value);
        fExecuteWith(1);
    }
    void fCall2(Ekr::f32 a, Ekr::f32 b) requires(N >= 2)
    {
        fSetFloat(0, a);
        fSetFloat(1, b);
        fExecuteWith(2);
    }
    void fCall4(Ekr::f32 a, Ekr::f32 b, Ekr::f32 c, Ekr::f32 d) requires(N >= 4)
    {
        fSetFloat(0, a);
        fSetFloat(1, b);
        fSetFloat(2, c);
        fSetFloat(3, d);
        fExecuteWith(4);
    }

private:
    void fResetArguments() noexcept
    {
        for (Platform::Flash::tArgument& argument : this->mArguments)
        {
            argument = Ekr::tFuiFunction::fNumber(0.0);
        }
    }
};
using tFuiCall1 = tFuiCall<1>;
using tFuiCall2 = tFuiCall<2>;
using tFuiCall4 = tFuiCall<4>;
} // namespace Gav
