/*
 * Frees events, pairing DeleteObject with the NewObject in CloneAs.
 */
#include "nimbral/events/Event.hpp"

namespace nimbral
{
void Event::Destroy(Event* event) noexcept
{
    DeleteObject(event);
}
} // namespace nimbral
