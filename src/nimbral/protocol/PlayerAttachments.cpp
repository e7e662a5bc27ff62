/*
 * Fills player arrays from a list and hands out copies made by each entry's factory, keeping list,
 * array and copies matched by index.
 */
#include "nimbral/protocol/PlayerAttachments.hpp"

#include "nimbral/data/ObjectFactory.hpp"

namespace nimbral::sonvel::player
{
void SetPlayersFromList(ArrayMember<ContainerRefMember>& players,
                        const Vorn::Vector<const DataContainer*>& list) noexcept
{
    // Only a change of length touches the array itself.
    if (players.GetCount() != list.Count())
    {
        players.Touch();
        players.Resize(list.Count());
    }
    // Bounded by both counts, in case the array did not reach the list's length.
    for (U32 i = 0; i < list.Count() && i < players.GetCount(); ++i)
        players[i].Set(list[i]);
}

void CopyPlayerContainers(const ArrayMember<ContainerRefMember>& players,
                          Vorn::Vector<DataContainer*>& copies) noexcept
{
    const U32 count = players.GetCount();
    if (count == 0)
    {
        copies.FreeStorage();
        return;
    }
    if (!copies.Resize(count))
        return;
    for (U32 i = 0; i < count && i < players.GetCount(); ++i)
    {
        // Set before any skip, so an entry that cannot be copied reads null. Pointers already in
        // the vector are overwritten, not destroyed.
        copies[i] = nullptr;
        const ContainerRefMember& entry = players[i];
        const DataContainer* held = entry.Get();
        ObjectFactory* factory = entry.GetFactory();
        if (!held || !factory)
            continue;
        const U32 typeId = GetMostDerivedTypeId(*held);
        TypedObject* made = factory->Create(typeId);
        if (!made)
            continue;
        // Must precede the cast and AssignFrom, which rely on both objects having the same class.
        if (GetMostDerivedTypeId(*made) != typeId)
        {
            factory->DestroyAs(typeId, made);
            continue;
        }
        auto* copy = static_cast<DataContainer*>(made);
        copy->AssignFrom(*held);
        copies[i] = copy;
    }
}
} // namespace nimbral::sonvel::player
