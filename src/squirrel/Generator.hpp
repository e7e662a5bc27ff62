#pragma once

// A generator: the suspended frame of a function that yields. Calling such a function makes a
// generator holding the call's arguments; resume runs the frame until its next yield, which gives
// resume its value, or until it returns, which ends it.

#include "squirrel/Object.hpp"
#include "squirrel/Opcodes.hpp"

#include <cstdint>
#include <vector>

namespace Sq
{

class Generator final : public Collectable
{
public:
    enum class State : std::uint8_t
    {
        Suspended,
        Running,
        Dead,
    };

    // A try block open in the suspended frame.
    struct Trap
    {
        const Instruction* mIp;
        std::uint8_t mTarget;
    };

    static Generator* create(SharedState* shared, const SQObject& closure);

    // The text getstatus gives.
    const char* status() const noexcept;

    // Ends the generator: it can no longer be resumed, and lets go of its frame.
    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    ObjectPtr mClosure;
    std::vector<ObjectPtr> mRegisters; // the frame's registers while it is suspended
    std::vector<ObjectPtr> mVargs;
    std::vector<Trap> mTraps;
    const Instruction* mIp = nullptr; // where the frame goes on
    State mState = State::Suspended;

private:
    using Collectable::Collectable;
};

} // namespace Sq
