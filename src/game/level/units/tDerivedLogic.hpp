#pragma once

// The two look-ups every class of the logic and goal hierarchies answers, written once: the
// class query, which finds the class T by its token (T::cClassToken) before asking Base, and
// fFromEntity, which finds a T on an entity. A class derives from tDerivedLogic<itself, its
// base> and declares its token; its constructors name tDerivedLogic in their initialisers.
//
//     class tTurretLogic : public tDerivedLogic<tTurretLogic, tUnitLogic>

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <type_traits>
#include <utility>

namespace Gav
{
namespace DerivedLogic
{
// The token type of a class query: the parameter of Base's fQueryDerived.
template <class tRoot, class tClass, class tToken>
tToken fTokenOf(tRoot* (tClass::*)(const tToken&));
} // namespace DerivedLogic

template <class T, class Base>
class tDerivedLogic : public Base
{
    using tToken = decltype(DerivedLogic::fTokenOf(&Base::fQueryDerived));
    using tRoot =
        std::remove_pointer_t<decltype(std::declval<Base&>().fQueryDerived(std::declval<const tToken&>()))>;

public:
    using Base::Base;

    tRoot* fQueryDerived(const tToken& token) override
    {
        return &token == &T::cClassToken ? this : Base::fQueryDerived(token);
    }

    // The T on the entity, null for none: a unit's is the entity's unit (its attached logic or
    // an extra one, as Base finds it), any other the entity's logic.
    static T* fFromEntity(const Ekr::tEntity* entity) noexcept
    {
        if constexpr (requires(Ekr::tEntity * e) { Base::fFromEntity(e); })
        {
            return Ekr::fLogicCast<T>(Base::fFromEntity(const_cast<Ekr::tEntity*>(entity)));
        }
        else
        {
            return entity != nullptr ? Ekr::fLogicCast<T>(entity->fLogic()) : nullptr;
        }
    }
};
} // namespace Gav
