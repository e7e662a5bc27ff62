/*
 * Creates generators, names their state, and releases or visits the values they hold.
 */
#include "squirrel/Generator.hpp"

namespace Sq
{

Generator* Generator::create(SharedState* shared, const SQObject& closure)
{
    Generator* g = new Generator(shared);
    g->mClosure = closure;
    return g;
}

const char* Generator::status() const noexcept
{
    switch (mState)
    {
        case State::Suspended:
            return "suspended";
        case State::Running:
            return "running";
        case State::Dead:
            break;
    }
    return "dead";
}

void Generator::finalize() noexcept
{
    // The swapped-out values are released when these locals go out of scope, after the state is
    // Dead, so whatever their release sets off finds a generator that is already ended and empty.
    std::vector<ObjectPtr> registers;
    std::vector<ObjectPtr> vargs;
    registers.swap(mRegisters);
    vargs.swap(mVargs);
    mTraps.clear();
    mClosure.setNull();
    mState = State::Dead;
}

void Generator::traverse(RefVisitor& visitor) const noexcept
{
    visitor.visit(mClosure);
    for (const ObjectPtr& o : mRegisters)
        visitor.visit(o);
    for (const ObjectPtr& o : mVargs)
        visitor.visit(o);
}

} // namespace Sq
