#pragma once

// The networked object type the game replicates: its memento of two integers, the game-side object
// bound to each of its listeners, and the listener that carries the game messages of the object.

#include "engine/base/core/Types.hpp"
#include "nimbral/controllers/DefaultObjectHandler.hpp"
#include "nimbral/data/DataContainerOf.hpp"
#include "nimbral/data/DataMembers.hpp"
#include "vorn/text/String.hpp"

namespace Ekr::Net
{
// Two replicated 32-bit integers, each 4 bytes most significant first. The game writes neither: its
// objects replicate two zeros.
class NimbralObjectMemento : public nimbral::DataContainerOf<NimbralObjectMemento>
{
public:
    NIMBRAL_DYNAMIC_TYPE(NimbralObjectMemento, "Ekr::Net::NimbralObjectMemento", nimbral::DataContainer)
    auto Members() noexcept { return std::tie(mFirst, mSecond); }

    nimbral::UInt32Member mFirst{this};
    nimbral::UInt32Member mSecond{this};
};
} // namespace Ekr::Net

namespace Gav
{
class tOZMNetwork;
class tNetObjectListener;
class tNetObjectController;

// The game's side of one networked object.
class tNetSampleObject
{
public:
    virtual ~tNetSampleObject() = default;
    tNetObjectListener* fGetListener() const noexcept { return mListener; }
    void fSetListener(tNetObjectListener* listener) noexcept { mListener = listener; }

private:
    tNetObjectListener* mListener = nullptr;
    [[maybe_unused]] Ekr::s32 mFirst = 0;
    [[maybe_unused]] Ekr::s32 mSecond = 0;
};

// One networked object of the game's type, master or replica: hands received master broadcasts and
// unicasts to the network manager and sends the manager's messages through the object.
class tNetObjectListener : public nimbral::DefaultObjectHandler
{
public:
    tNetObjectListener(nimbral::Core& core, nimbral::S32 session, const nimbral::sonvel::ObjectDescriptor& descriptor,
                       nimbral::U32 mode, tOZMNetwork& owner,
                       tNetObjectController* controller = nullptr) noexcept;
    ~tNetObjectListener() override;

    nimbral::EResult OnMasterBroadcast(const ObjectEvent& event) noexcept override;
    nimbral::EResult OnMasterUnicast(const ObjectEvent& event) noexcept override;
    nimbral::EResult OnCreated(const nimbral::sonvel::object::resultEvent::Create& result) noexcept override;

    nimbral::EResult fSendMasterBroadcast(const nimbral::DataContainer& message,
                                          nimbral::ResultRelayer& relayer) noexcept;
    nimbral::EResult fSendMasterUnicast(const nimbral::DataContainer& message, nimbral::ResultRelayer& relayer,
                                        nimbral::S32 peer) noexcept;

    tNetSampleObject* fGetGameObject() const noexcept { return mGameObject; }
    // Takes ownership.
    void fSetGameObject(tNetSampleObject* object) noexcept;
    // The object's id bytes as upper-case hexadecimal, two characters a byte.
    void GetObjectIdText(Vorn::String& text) const noexcept;

private:
    void fDeliver(const ObjectEvent& event) noexcept;

    tOZMNetwork& mOwner;
    tNetObjectController* mController;
    tNetSampleObject* mGameObject = nullptr;
};
} // namespace Gav
