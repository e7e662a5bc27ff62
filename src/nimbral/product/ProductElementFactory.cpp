/*
 * Hands out stream elements by asking the application's factory first, then the voice factory for
 * voice and the object factory for the rest. Pointers made by the first are recorded, so
 * destruction follows the maker and not just the kind.
 */
#include "nimbral/product/ProductElementFactory.hpp"

namespace nimbral::sonvel
{
StreamPackerElement* ProductElementFactory::CreateElement(StreamElementKind kind, S32 sessionRefId,
                                                          bool mesh) noexcept
{
    if (mOwn)
        if (StreamPackerElement* element = mOwn->CreateElement(kind, sessionRefId, mesh))
        {
            mOwnElements.PushBack(element);
            return element;
        }
    if (kind == StreamElementKind::Voice)
        return mVoice ? mVoice->CreateElement(kind, sessionRefId, mesh) : nullptr;
    StreamPackerElement* element = mObjects.CreateElement(kind, sessionRefId, mesh);
    if (element && kind == StreamElementKind::NetworkObject)
        static_cast<ObjectManager_Network*>(element)->SetSimulationRelevance(mRelevance);
    return element;
}

void ProductElementFactory::DestroyElement(StreamElementKind kind, StreamPackerElement* element) noexcept
{
    for (U32 i = 0; i < mOwnElements.Count(); ++i)
        if (mOwnElements[i] == element)
        {
            // Without this erase, a later engine element at the same address would go to the wrong
            // factory. mOwn must still be the factory that made the element.
            mOwnElements.EraseAt(i);
            mOwn->DestroyElement(kind, element);
            return;
        }
    if (kind == StreamElementKind::Voice)
    {
        if (mVoice)
            mVoice->DestroyElement(kind, element);
        return;
    }
    mObjects.DestroyElement(kind, element);
}
} // namespace nimbral::sonvel
