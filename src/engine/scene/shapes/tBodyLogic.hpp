#pragma once

// The logic that keeps an entity on a physics body: every move pass it places the entity at the
// body's transform (a static body never moves its entity), and deleting it takes the body out
// of its world. It is also the logic's physical object, through which others find the body.
// The script's physics calls make bodies of entities with it.

#include "engine/physics/bodies/tBody.hpp"
#include "engine/scene/shapes/tPhysical.hpp"
#include "engine/scene/world/tLogic.hpp"

namespace Ekr
{
class tEntity;

class tBodyLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;

    // The logic's physical object: the body.
    class tBodyPhysical : public tPhysical
    {
    public:
        static const tPhysicalClassToken cClassToken;

        tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
        {
            return &token == &cClassToken ? this : tPhysical::fQueryDerived(token);
        }
        tBody* fBody() const noexcept { return mBody; }

    private:
        friend class tBodyLogic;
        tBody* mBody = nullptr;
    };

    explicit tBodyLogic(tBody* body);
    ~tBodyLogic() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins the move list.
    void fOnSpawn() override;
    // Takes the body out of its world and leaves the move list.
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    tPhysical* fPhysical() override { return &mPhysical; }
    void fMoveST(f32 step) override;

    tBody* fBody() const noexcept { return mBody.fGetRawPtr(); }

    // The collision shapes of the entity's subtree (the entity, its children, then their
    // subtrees), in the entity's own space, added to the body: shape entities and height fields
    // give shapes, other entities nothing.
    static void fAddShapesFromEntity(tBody& body, tEntity& entity);
    // A new body logic holding the body, attached to the entity.
    static void fAttachBodyLogic(tBody* body, tEntity& entity);
    // The body of a logic's physical object, when it is one of these.
    static tBody* fBodyOf(tLogic* logic);

private:
    tRefCounterPtr<tBody> mBody;
    tBodyPhysical mPhysical;
};
} // namespace Ekr
