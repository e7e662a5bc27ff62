/*
 * Answers whether a value leads to one of a set of addresses. The root goes through the same visit
 * as the values that traverse reports: a user pointer is compared at once, and a container is
 * queued unless the visited set has it. The run loop then takes containers off the queue and lets
 * each report its contents back to the walker, until a target is found or the queue is empty.
 */
#include "squirrel/ReferenceWalk.hpp"

#include "squirrel/Class.hpp"
#include "squirrel/Object.hpp"

#include <vector>

namespace Sq
{
namespace
{

// Collects the containers a container holds, and notes a target among its plain values.
class ReferenceWalker final : public RefVisitor
{
public:
    ReferenceWalker(const std::unordered_set<std::uintptr_t>& targets,
                    std::unordered_set<std::uintptr_t>& visited)
        : mTargets(targets), mVisited(visited)
    {
    }

    void visit(const SQObject& value) noexcept override
    {
        const SQObject& o = readThrough(value);
        if (o._type == OT_USERPOINTER)
        {
            mFound = mFound || isTarget(o._unVal.pUserPointer);
        }
        else if (isCollectable(o._type))
        {
            visit(static_cast<Collectable*>(o._unVal.pRefCounted));
        }
    }

    void visit(Collectable* c) noexcept override
    {
        // Marking on queuing, not on walking, ends cycles and keeps a container from waiting
        // twice.
        if (c != nullptr && mVisited.insert(reinterpret_cast<std::uintptr_t>(c)).second)
            mPending.push_back(c);
    }

    bool run()
    {
        while (!mFound && !mPending.empty())
        {
            // Popped before traverse, which pushes onto the same vector.
            Collectable* const c = mPending.back();
            mPending.pop_back();
            if (const Instance* const instance = dynamic_cast<const Instance*>(c))
                mFound = isTarget(instance->mUserPointer);
            c->traverse(*this);
        }
        return mFound;
    }

private:
    bool isTarget(const void* p) const noexcept
    {
        return p != nullptr && mTargets.count(reinterpret_cast<std::uintptr_t>(p)) != 0;
    }

    const std::unordered_set<std::uintptr_t>& mTargets;
    std::unordered_set<std::uintptr_t>& mVisited;
    std::vector<Collectable*> mPending;
    bool mFound = false;
};

} // namespace

bool reachesUserPointer(const SQObject& root, const std::unordered_set<std::uintptr_t>& targets,
                        std::unordered_set<std::uintptr_t>& visited)
{
    ReferenceWalker walker(targets, visited);
    walker.visit(root);
    return walker.run();
}

} // namespace Sq
