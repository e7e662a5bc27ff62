/*
 * Once per update pass, refreshes the positions of the observer's camera objects, then gives each
 * object a relevance verdict for every peer with routes.
 */
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/objects/SimulationRelevance.hpp"

namespace nimbral::sonvel
{
void ObjectManager_Network::RunSimulationUpdate() noexcept
{
    if (!mRelevance || !mCommon)
        return;
    const U32 peers = mCommon->GetSessionPeerCount();
    mCommon->GetObserver().WithCameraObjects(
        [&](const ObjectObserverImplementation::List& objects)
        {
            for (NetObject* object : objects)
                mRelevance->RefreshPosition(mCore, *object);
            for (U32 peer = 0; peer < peers; ++peer)
            {
                const ObjectManager_Common::SessionPeer* record = mCommon->GetSessionPeer(peer);
                // A skipped peer gets no verdict at all, not even a negative one.
                if (!record || !record->routeAdded)
                    continue;
                // HasRoute is read before SimulationUpdate runs, so relevance is judged on the
                // route as it stood until then.
                for (NetObject* object : objects)
                    object->SimulationUpdate(
                        mCore, peer,
                        mRelevance->IsRelevant(mSessionRefId, *object, peer, object->HasRoute(peer)));
            }
            // Reached even when every peer was skipped.
            mRelevance->EndSimulationPass(mSessionRefId);
        });
}
} // namespace nimbral::sonvel
