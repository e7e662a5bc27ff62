// The layer's list of run-time types against the classes the program builds: every row's last id
// is the CRC-32 of its own name (zlib's), the depths follow the bases, every class of the list
// builds its chain root first with the names of the list, and no two names of one depth share
// an id.
#include "nimbral/sonvel/engine/RuntimeTypeList.hpp"

#include "nimbral/base/NameId.hpp"
#include "nimbral/data/FactoryEntry.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/objects/Agent.hpp"
#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/objects/AgentMessage.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/SecureKey.hpp"
#include "nimbral/protocol/SessionAttachments.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/services/LanManager_Network.hpp"
#include "nimbral/services/LatencyObject.hpp"
#include "nimbral/simulation/SimulationCamera.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/engine/SEngineParamInit.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/LatencyEvent.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/transport/BanEvents.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/Packets.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
// Pairs a name, spelled as the run-time type list spells it, with the class's own accessor for its
// type. The two sides come from different places, a literal in this test and the compiled class,
// so comparing them catches a class that registers itself under another name or with other bases.
struct BoundType
{
    // Points to a string literal, so it stays valid for the whole run and is never freed. It is
    // the key handed to FindRow and ListedChain, so it must match the list's spelling character
    // for character, including case and the double colons.
    const char* name;
    // Holds the address of a static accessor rather than a type object. The table itself therefore
    // calls none of the accessors; each is called only when the chain test reaches its row. Since
    // C++17 noexcept is part of a function's type, so an accessor declared without it does not
    // convert to this pointer and its row fails to compile.
    const DynamicType& (*type)() noexcept;
};

// The classes whose chains are compared with the list. Lookup is by name, so the row order carries
// no meaning. A listed class has its chain compared only if it has a row here, so a new class
// needs one too. In the factory rows the prefix and the class name are joined without a separator,
// just as BuildFactoryEntryName joins them, and the accessor comes from the template instance for
// that class. The leading double colon makes each lookup start at the global namespace, whatever
// names are nested in the one enclosing this test.
const BoundType kBound[] = {
    {"nimbral::IProductParamInit", &::nimbral::IProductParamInit::GetStaticType},
    {"nimbral::sonvel::Agent", &::nimbral::sonvel::Agent::GetStaticType},
    {"nimbral::sonvel::AgentMemento", &::nimbral::sonvel::AgentMemento::GetStaticType},
    {"nimbral::sonvel::AgentMessage", &::nimbral::sonvel::AgentMessage::GetStaticType},
    {"nimbral::sonvel::BasePacket", &::nimbral::sonvel::BasePacket::GetStaticType},
    {"nimbral::sonvel::CServiceUnicastDataContainer",
     &::nimbral::sonvel::CServiceUnicastDataContainer::GetStaticType},
    {"nimbral::sonvel::GroupDescriptor", &::nimbral::sonvel::GroupDescriptor::GetStaticType},
    {"nimbral::sonvel::GroupJoinAttachment", &::nimbral::sonvel::GroupJoinAttachment::GetStaticType},
    {"nimbral::sonvel::MementoOperator", &::nimbral::sonvel::MementoOperator::GetStaticType},
    {"nimbral::sonvel::PeerPacket", &::nimbral::sonvel::PeerPacket::GetStaticType},
    {"nimbral::sonvel::PlayerDescriptor", &::nimbral::sonvel::PlayerDescriptor::GetStaticType},
    {"nimbral::sonvel::QOS::inEvent::Event", &::nimbral::sonvel::QOS::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::QOS::inEvent::Ping", &::nimbral::sonvel::QOS::inEvent::Ping::GetStaticType},
    {"nimbral::sonvel::QOS::inEvent::PingMultiple",
     &::nimbral::sonvel::QOS::inEvent::PingMultiple::GetStaticType},
    {"nimbral::sonvel::QOS::inEvent::SetPingReplyUserData",
     &::nimbral::sonvel::QOS::inEvent::SetPingReplyUserData::GetStaticType},
    {"nimbral::sonvel::QOS::inEvent::SetQOSHandler",
     &::nimbral::sonvel::QOS::inEvent::SetQOSHandler::GetStaticType},
    {"nimbral::sonvel::QOS::outEvent::Event", &::nimbral::sonvel::QOS::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::QOS::outEvent::LatencyEvent",
     &::nimbral::sonvel::QOS::outEvent::LatencyEvent::GetStaticType},
    {"nimbral::sonvel::QOS::outEvent::PingReply",
     &::nimbral::sonvel::QOS::outEvent::PingReply::GetStaticType},
    {"nimbral::sonvel::RoutablePacket", &::nimbral::sonvel::RoutablePacket::GetStaticType},
    {"nimbral::sonvel::SecureKey", &::nimbral::sonvel::SecureKey::GetStaticType},
    {"nimbral::sonvel::SessionJoinAttachment", &::nimbral::sonvel::SessionJoinAttachment::GetStaticType},
    {"nimbral::sonvel::SessionTicket", &::nimbral::sonvel::SessionTicket::GetStaticType},
    {"nimbral::sonvel::SessionTicketAttachment", &::nimbral::sonvel::SessionTicketAttachment::GetStaticType},
    {"nimbral::sonvel::SessionTicketRequestAttachment",
     &::nimbral::sonvel::SessionTicketRequestAttachment::GetStaticType},
    {"nimbral::sonvel::SimulationObjectDescriptor",
     &::nimbral::sonvel::SimulationObjectDescriptor::GetStaticType},
    {"nimbral::sonvel::ban::inEvent::AddIPAddress",
     &::nimbral::sonvel::ban::inEvent::AddIPAddress::GetStaticType},
    {"nimbral::sonvel::ban::inEvent::AddPeer", &::nimbral::sonvel::ban::inEvent::AddPeer::GetStaticType},
    {"nimbral::sonvel::ban::inEvent::Event", &::nimbral::sonvel::ban::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::ban::inEvent::RemoveIPAddress",
     &::nimbral::sonvel::ban::inEvent::RemoveIPAddress::GetStaticType},
    {"nimbral::sonvel::ban::inEvent::RemovePeer",
     &::nimbral::sonvel::ban::inEvent::RemovePeer::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::ApplyEmulatorPreset",
     &::nimbral::sonvel::emulator::inEvent::ApplyEmulatorPreset::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::CorruptReceivedPacket",
     &::nimbral::sonvel::emulator::inEvent::CorruptReceivedPacket::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::DelaySendPacket",
     &::nimbral::sonvel::emulator::inEvent::DelaySendPacket::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::DropSendPacket",
     &::nimbral::sonvel::emulator::inEvent::DropSendPacket::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::DuplicateSendPacket",
     &::nimbral::sonvel::emulator::inEvent::DuplicateSendPacket::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::Enable",
     &::nimbral::sonvel::emulator::inEvent::Enable::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::Event",
     &::nimbral::sonvel::emulator::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::ReorderSendPacket",
     &::nimbral::sonvel::emulator::inEvent::ReorderSendPacket::GetStaticType},
    {"nimbral::sonvel::emulator::inEvent::UploadBandwidth",
     &::nimbral::sonvel::emulator::inEvent::UploadBandwidth::GetStaticType},
    {"nimbral::sonvel::engine::SEngineParamInit",
     &::nimbral::sonvel::engine::SEngineParamInit::GetStaticType},
    {"nimbral::sonvel::engine::SEngineParamStartUp",
     &::nimbral::sonvel::engine::SEngineParamStartUp::GetStaticType},
    {"nimbral::sonvel::engine::inEvent::EnableRegulatorEvent",
     &::nimbral::sonvel::engine::inEvent::EnableRegulatorEvent::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Discovered",
     &::nimbral::sonvel::group::ConnectionEvents::Discovered::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::PeerEvent",
     &::nimbral::sonvel::group::ConnectionEvents::PeerEvent::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Reach",
     &::nimbral::sonvel::group::ConnectionEvents::Reach::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Reached",
     &::nimbral::sonvel::group::ConnectionEvents::Reached::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::ReceivedRequest",
     &::nimbral::sonvel::group::ConnectionEvents::ReceivedRequest::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::RequestAccepted",
     &::nimbral::sonvel::group::ConnectionEvents::RequestAccepted::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::RequestRefused",
     &::nimbral::sonvel::group::ConnectionEvents::RequestRefused::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::ResponseAccepted",
     &::nimbral::sonvel::group::ConnectionEvents::ResponseAccepted::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::SendRequest",
     &::nimbral::sonvel::group::ConnectionEvents::SendRequest::GetStaticType},
    {"nimbral::sonvel::group::DropMessage", &::nimbral::sonvel::group::DropMessage::GetStaticType},
    {"nimbral::sonvel::group::GroupManagerStartUpParam",
     &::nimbral::sonvel::group::GroupManagerStartUpParam::GetStaticType},
    {"nimbral::sonvel::group::PeerConnectedMessage",
     &::nimbral::sonvel::group::PeerConnectedMessage::GetStaticType},
    {"nimbral::sonvel::group::PlayerLeftMessage",
     &::nimbral::sonvel::group::PlayerLeftMessage::GetStaticType},
    {"nimbral::sonvel::group::RequestMessage", &::nimbral::sonvel::group::RequestMessage::GetStaticType},
    {"nimbral::sonvel::group::ResponseMessage", &::nimbral::sonvel::group::ResponseMessage::GetStaticType},
    {"nimbral::sonvel::group::inEvent::AcceptAddPeerRequest",
     &::nimbral::sonvel::group::inEvent::AcceptAddPeerRequest::GetStaticType},
    {"nimbral::sonvel::group::inEvent::Create", &::nimbral::sonvel::group::inEvent::Create::GetStaticType},
    {"nimbral::sonvel::group::inEvent::Delete", &::nimbral::sonvel::group::inEvent::Delete::GetStaticType},
    {"nimbral::sonvel::group::inEvent::DisconnectPeer",
     &::nimbral::sonvel::group::inEvent::DisconnectPeer::GetStaticType},
    {"nimbral::sonvel::group::inEvent::Event", &::nimbral::sonvel::group::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::group::inEvent::RefuseAddPeerRequest",
     &::nimbral::sonvel::group::inEvent::RefuseAddPeerRequest::GetStaticType},
    {"nimbral::sonvel::group::inEvent::RequestAddPeer",
     &::nimbral::sonvel::group::inEvent::RequestAddPeer::GetStaticType},
    {"nimbral::sonvel::group::inEvent::SetAddPeerRequestHandler",
     &::nimbral::sonvel::group::inEvent::SetAddPeerRequestHandler::GetStaticType},
    {"nimbral::sonvel::group::inEvent::SetGroupHandler",
     &::nimbral::sonvel::group::inEvent::SetGroupHandler::GetStaticType},
    {"nimbral::sonvel::group::outEvent::AddPeerRequest",
     &::nimbral::sonvel::group::outEvent::AddPeerRequest::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PeerConnected",
     &::nimbral::sonvel::group::outEvent::PeerConnected::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PeerDiscovered",
     &::nimbral::sonvel::group::outEvent::PeerDiscovered::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PeerGone",
     &::nimbral::sonvel::group::outEvent::PeerGone::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PlayerJoined",
     &::nimbral::sonvel::group::outEvent::PlayerJoined::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PlayerLeft",
     &::nimbral::sonvel::group::outEvent::PlayerLeft::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PlayerUpdate",
     &::nimbral::sonvel::group::outEvent::PlayerUpdate::GetStaticType},
    {"nimbral::sonvel::group::resultEvent::Create",
     &::nimbral::sonvel::group::resultEvent::Create::GetStaticType},
    {"nimbral::sonvel::group::resultEvent::RequestAddPeer",
     &::nimbral::sonvel::group::resultEvent::RequestAddPeer::GetStaticType},
    {"nimbral::sonvel::lan::inEvent::DiscoverSession",
     &::nimbral::sonvel::lan::inEvent::DiscoverSession::GetStaticType},
    {"nimbral::sonvel::lan::inEvent::Event", &::nimbral::sonvel::lan::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::lan::inEvent::SetDiscoveryHandler",
     &::nimbral::sonvel::lan::inEvent::SetDiscoveryHandler::GetStaticType},
    {"nimbral::sonvel::lan::inEvent::internal::BroadcastLanDiscovery2",
     &::nimbral::sonvel::lan::inEvent::internal::BroadcastLanDiscovery2::GetStaticType},
    {"nimbral::sonvel::lan::inFunc::GenerateSessionId",
     &::nimbral::sonvel::lan::inFunc::GenerateSessionId::GetStaticType},
    {"nimbral::sonvel::lan::outEvent::DiscoveredSession",
     &::nimbral::sonvel::lan::outEvent::DiscoveredSession::GetStaticType},
    {"nimbral::sonvel::object::inEvent::AcceptGiveMasterRole",
     &::nimbral::sonvel::object::inEvent::AcceptGiveMasterRole::GetStaticType},
    {"nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy",
     &::nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy::GetStaticType},
    {"nimbral::sonvel::object::inEvent::AcquireMasterRole",
     &::nimbral::sonvel::object::inEvent::AcquireMasterRole::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Activate",
     &::nimbral::sonvel::object::inEvent::Activate::GetStaticType},
    {"nimbral::sonvel::object::inEvent::AddReplica",
     &::nimbral::sonvel::object::inEvent::AddReplica::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Create", &::nimbral::sonvel::object::inEvent::Create::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Delete", &::nimbral::sonvel::object::inEvent::Delete::GetStaticType},
    {"nimbral::sonvel::object::inEvent::DeleteWithDescriptor",
     &::nimbral::sonvel::object::inEvent::DeleteWithDescriptor::GetStaticType},
    {"nimbral::sonvel::object::inEvent::EnableReplication",
     &::nimbral::sonvel::object::inEvent::EnableReplication::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Event", &::nimbral::sonvel::object::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::object::inEvent::GiveMasterRole",
     &::nimbral::sonvel::object::inEvent::GiveMasterRole::GetStaticType},
    {"nimbral::sonvel::object::inEvent::MementoActivation",
     &::nimbral::sonvel::object::inEvent::MementoActivation::GetStaticType},
    {"nimbral::sonvel::object::inEvent::ObjectEvent",
     &::nimbral::sonvel::object::inEvent::ObjectEvent::GetStaticType},
    {"nimbral::sonvel::object::inEvent::ObjectMessageEvent",
     &::nimbral::sonvel::object::inEvent::ObjectMessageEvent::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Refresh",
     &::nimbral::sonvel::object::inEvent::Refresh::GetStaticType},
    {"nimbral::sonvel::object::inEvent::RefuseGiveMasterRole",
     &::nimbral::sonvel::object::inEvent::RefuseGiveMasterRole::GetStaticType},
    {"nimbral::sonvel::object::inEvent::RefuseReplaceGoneMasterCandidacy",
     &::nimbral::sonvel::object::inEvent::RefuseReplaceGoneMasterCandidacy::GetStaticType},
    {"nimbral::sonvel::object::inEvent::RemoveReplica",
     &::nimbral::sonvel::object::inEvent::RemoveReplica::GetStaticType},
    {"nimbral::sonvel::object::inEvent::Scan", &::nimbral::sonvel::object::inEvent::Scan::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SendMasterBroadcast",
     &::nimbral::sonvel::object::inEvent::SendMasterBroadcast::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SendMasterUnicast",
     &::nimbral::sonvel::object::inEvent::SendMasterUnicast::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SendReplicaMessage",
     &::nimbral::sonvel::object::inEvent::SendReplicaMessage::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SetMigrationMode",
     &::nimbral::sonvel::object::inEvent::SetMigrationMode::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SetRefreshRate",
     &::nimbral::sonvel::object::inEvent::SetRefreshRate::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SetReplicationMode",
     &::nimbral::sonvel::object::inEvent::SetReplicationMode::GetStaticType},
    {"nimbral::sonvel::object::inEvent::SynchronizeMemento",
     &::nimbral::sonvel::object::inEvent::SynchronizeMemento::GetStaticType},
    {"nimbral::sonvel::object::inEvent::UpdateObjectDescriptor",
     &::nimbral::sonvel::object::inEvent::UpdateObjectDescriptor::GetStaticType},
    {"nimbral::sonvel::object::outEvent::AcquireMasterRoleFail",
     &::nimbral::sonvel::object::outEvent::AcquireMasterRoleFail::GetStaticType},
    {"nimbral::sonvel::object::outEvent::GiveMasterRole",
     &::nimbral::sonvel::object::outEvent::GiveMasterRole::GetStaticType},
    {"nimbral::sonvel::object::outEvent::GiveMasterRoleFail",
     &::nimbral::sonvel::object::outEvent::GiveMasterRoleFail::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterBroadcast",
     &::nimbral::sonvel::object::outEvent::MasterBroadcast::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterGone",
     &::nimbral::sonvel::object::outEvent::MasterGone::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterResolved",
     &::nimbral::sonvel::object::outEvent::MasterResolved::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterRoleAcquired",
     &::nimbral::sonvel::object::outEvent::MasterRoleAcquired::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterRoleLost",
     &::nimbral::sonvel::object::outEvent::MasterRoleLost::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterRoleMigrated",
     &::nimbral::sonvel::object::outEvent::MasterRoleMigrated::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MasterUnicast",
     &::nimbral::sonvel::object::outEvent::MasterUnicast::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MementoTransmissionThresholdClear",
     &::nimbral::sonvel::object::outEvent::MementoTransmissionThresholdClear::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MementoTransmissionThresholdRaise",
     &::nimbral::sonvel::object::outEvent::MementoTransmissionThresholdRaise::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MessageTransmissionThresholdClear",
     &::nimbral::sonvel::object::outEvent::MessageTransmissionThresholdClear::GetStaticType},
    {"nimbral::sonvel::object::outEvent::MessageTransmissionThresholdRaise",
     &::nimbral::sonvel::object::outEvent::MessageTransmissionThresholdRaise::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ReadMemento",
     &::nimbral::sonvel::object::outEvent::ReadMemento::GetStaticType},
    {"nimbral::sonvel::object::outEvent::Ready", &::nimbral::sonvel::object::outEvent::Ready::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ReplaceGoneMaster",
     &::nimbral::sonvel::object::outEvent::ReplaceGoneMaster::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ReplicaGone",
     &::nimbral::sonvel::object::outEvent::ReplicaGone::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ReplicaMessage",
     &::nimbral::sonvel::object::outEvent::ReplicaMessage::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ReplicaResolved",
     &::nimbral::sonvel::object::outEvent::ReplicaResolved::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ResolvedLegacy",
     &::nimbral::sonvel::object::outEvent::ResolvedLegacy::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ResolvedReplicaReady",
     &::nimbral::sonvel::object::outEvent::ResolvedReplicaReady::GetStaticType},
    {"nimbral::sonvel::object::outEvent::SessionMigrationEnd",
     &::nimbral::sonvel::object::outEvent::SessionMigrationEnd::GetStaticType},
    {"nimbral::sonvel::object::outEvent::SessionMigrationStart",
     &::nimbral::sonvel::object::outEvent::SessionMigrationStart::GetStaticType},
    {"nimbral::sonvel::object::outFunc::WriteMemento",
     &::nimbral::sonvel::object::outFunc::WriteMemento::GetStaticType},
    {"nimbral::sonvel::object::outFunc::WriteSimulationInfo",
     &::nimbral::sonvel::object::outFunc::WriteSimulationInfo::GetStaticType},
    {"nimbral::sonvel::object::resultEvent::Create",
     &::nimbral::sonvel::object::resultEvent::Create::GetStaticType},
    {"nimbral::sonvel::objectObserver::inEvent::AddGroupObserver",
     &::nimbral::sonvel::objectObserver::inEvent::AddGroupObserver::GetStaticType},
    {"nimbral::sonvel::objectObserver::inEvent::Event",
     &::nimbral::sonvel::objectObserver::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::objectObserver::inEvent::RemoveGroupObserver",
     &::nimbral::sonvel::objectObserver::inEvent::RemoveGroupObserver::GetStaticType},
    {"nimbral::sonvel::objectObserver::outEvent::Discovered",
     &::nimbral::sonvel::objectObserver::outEvent::Discovered::GetStaticType},
    {"nimbral::sonvel::objectObserver::outEvent::Event",
     &::nimbral::sonvel::objectObserver::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::objectObserver::outEvent::Gone",
     &::nimbral::sonvel::objectObserver::outEvent::Gone::GetStaticType},
    {"nimbral::sonvel::peer::inEvent::Event", &::nimbral::sonvel::peer::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::peer::inEvent::SetNATType",
     &::nimbral::sonvel::peer::inEvent::SetNATType::GetStaticType},
    {"nimbral::sonvel::peer::inEvent::SetRttHandler",
     &::nimbral::sonvel::peer::inEvent::SetRttHandler::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::AddChannelHandler",
     &::nimbral::sonvel::peerChannel::inEvent::AddChannelHandler::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::Event",
     &::nimbral::sonvel::peerChannel::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::RemoveChannelHandler",
     &::nimbral::sonvel::peerChannel::inEvent::RemoveChannelHandler::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcast",
     &::nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcast::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcastExclude",
     &::nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcastExclude::GetStaticType},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerUnicast",
     &::nimbral::sonvel::peerChannel::inEvent::SendPeerUnicast::GetStaticType},
    {"nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear",
     &::nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear::GetStaticType},
    {"nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise",
     &::nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise::GetStaticType},
    {"nimbral::sonvel::peerChannel::outEvent::PeerBroadcast",
     &::nimbral::sonvel::peerChannel::outEvent::PeerBroadcast::GetStaticType},
    {"nimbral::sonvel::peerChannel::outEvent::PeerUnicast",
     &::nimbral::sonvel::peerChannel::outEvent::PeerUnicast::GetStaticType},
    {"nimbral::sonvel::player::inEvent::AcceptAddPlayerRequest",
     &::nimbral::sonvel::player::inEvent::AcceptAddPlayerRequest::GetStaticType},
    {"nimbral::sonvel::player::inEvent::AcceptFollowHost",
     &::nimbral::sonvel::player::inEvent::AcceptFollowHost::GetStaticType},
    {"nimbral::sonvel::player::inEvent::AcceptJoinRequest",
     &::nimbral::sonvel::player::inEvent::AcceptJoinRequest::GetStaticType},
    {"nimbral::sonvel::player::inEvent::AcceptTicket",
     &::nimbral::sonvel::player::inEvent::AcceptTicket::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RefuseAddPlayerRequest",
     &::nimbral::sonvel::player::inEvent::RefuseAddPlayerRequest::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RefuseFollowHost",
     &::nimbral::sonvel::player::inEvent::RefuseFollowHost::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RefuseJoinRequest",
     &::nimbral::sonvel::player::inEvent::RefuseJoinRequest::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RefuseTicket",
     &::nimbral::sonvel::player::inEvent::RefuseTicket::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RemovePlayer",
     &::nimbral::sonvel::player::inEvent::RemovePlayer::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RequestAddPlayer",
     &::nimbral::sonvel::player::inEvent::RequestAddPlayer::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RequestJoin",
     &::nimbral::sonvel::player::inEvent::RequestJoin::GetStaticType},
    {"nimbral::sonvel::player::inEvent::RequestJoinSessionRefId",
     &::nimbral::sonvel::player::inEvent::RequestJoinSessionRefId::GetStaticType},
    {"nimbral::sonvel::player::inEvent::UpdatePlayer",
     &::nimbral::sonvel::player::inEvent::UpdatePlayer::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddObjectGroupType",
     &::nimbral::sonvel::registry::inEvent::AddObjectGroupType::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddObjectMementoEntry",
     &::nimbral::sonvel::registry::inEvent::AddObjectMementoEntry::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddObjectMementoOperatorToEntry",
     &::nimbral::sonvel::registry::inEvent::AddObjectMementoOperatorToEntry::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddObjectProtocolEntry",
     &::nimbral::sonvel::registry::inEvent::AddObjectProtocolEntry::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddObjectType",
     &::nimbral::sonvel::registry::inEvent::AddObjectType::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddPeerChannelProtocolEntry",
     &::nimbral::sonvel::registry::inEvent::AddPeerChannelProtocolEntry::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddPeerChannelType",
     &::nimbral::sonvel::registry::inEvent::AddPeerChannelType::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::AddSimulationCameraShape",
     &::nimbral::sonvel::registry::inEvent::AddSimulationCameraShape::GetStaticType},
    {"nimbral::sonvel::registry::inEvent::Event",
     &::nimbral::sonvel::registry::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::session::inEvent::AcceptHostCandidacy",
     &::nimbral::sonvel::session::inEvent::AcceptHostCandidacy::GetStaticType},
    {"nimbral::sonvel::session::inEvent::AcceptTicketRequest",
     &::nimbral::sonvel::session::inEvent::AcceptTicketRequest::GetStaticType},
    {"nimbral::sonvel::session::inEvent::ChangeSessionDescriptor",
     &::nimbral::sonvel::session::inEvent::ChangeSessionDescriptor::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Create",
     &::nimbral::sonvel::session::inEvent::Create::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Dissolve",
     &::nimbral::sonvel::session::inEvent::Dissolve::GetStaticType},
    {"nimbral::sonvel::session::inEvent::DistributeTicket",
     &::nimbral::sonvel::session::inEvent::DistributeTicket::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Event", &::nimbral::sonvel::session::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::session::inEvent::HostElectAcknowledge",
     &::nimbral::sonvel::session::inEvent::HostElectAcknowledge::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Kick", &::nimbral::sonvel::session::inEvent::Kick::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Leave", &::nimbral::sonvel::session::inEvent::Leave::GetStaticType},
    {"nimbral::sonvel::session::inEvent::PeerDiscoveredReply",
     &::nimbral::sonvel::session::inEvent::PeerDiscoveredReply::GetStaticType},
    {"nimbral::sonvel::session::inEvent::RefuseHostCandidacy",
     &::nimbral::sonvel::session::inEvent::RefuseHostCandidacy::GetStaticType},
    {"nimbral::sonvel::session::inEvent::RefuseTicketRequest",
     &::nimbral::sonvel::session::inEvent::RefuseTicketRequest::GetStaticType},
    {"nimbral::sonvel::session::inEvent::RemoveTicket",
     &::nimbral::sonvel::session::inEvent::RemoveTicket::GetStaticType},
    {"nimbral::sonvel::session::inEvent::RequestTicketSessionId",
     &::nimbral::sonvel::session::inEvent::RequestTicketSessionId::GetStaticType},
    {"nimbral::sonvel::session::inEvent::RequestTicketSessionRefId",
     &::nimbral::sonvel::session::inEvent::RequestTicketSessionRefId::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Restart",
     &::nimbral::sonvel::session::inEvent::Restart::GetStaticType},
    {"nimbral::sonvel::session::inEvent::Secede",
     &::nimbral::sonvel::session::inEvent::Secede::GetStaticType},
    {"nimbral::sonvel::session::inEvent::SetHostCandidacySessionPeerIdVector",
     &::nimbral::sonvel::session::inEvent::SetHostCandidacySessionPeerIdVector::GetStaticType},
    {"nimbral::sonvel::session::inEvent::SetSessionHandler",
     &::nimbral::sonvel::session::inEvent::SetSessionHandler::GetStaticType},
    {"nimbral::sonvel::session::inEvent::TransferHost",
     &::nimbral::sonvel::session::inEvent::TransferHost::GetStaticType},
    {"nimbral::sonvel::session::internal::inEvent::PeerDiscovered",
     &::nimbral::sonvel::session::internal::inEvent::PeerDiscovered::GetStaticType},
    {"nimbral::sonvel::session::internal::inEvent::SessionCreated",
     &::nimbral::sonvel::session::internal::inEvent::SessionCreated::GetStaticType},
    {"nimbral::sonvel::session::internal::outEvent::Leave",
     &::nimbral::sonvel::session::internal::outEvent::Leave::GetStaticType},
    {"nimbral::sonvel::session::outEvent::AddPlayerRequest",
     &::nimbral::sonvel::session::outEvent::AddPlayerRequest::GetStaticType},
    {"nimbral::sonvel::session::outEvent::Event",
     &::nimbral::sonvel::session::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::session::outEvent::HostElected",
     &::nimbral::sonvel::session::outEvent::HostElected::GetStaticType},
    {"nimbral::sonvel::session::outEvent::HostMigrationEnd",
     &::nimbral::sonvel::session::outEvent::HostMigrationEnd::GetStaticType},
    {"nimbral::sonvel::session::outEvent::HostMigrationStart",
     &::nimbral::sonvel::session::outEvent::HostMigrationStart::GetStaticType},
    {"nimbral::sonvel::session::outEvent::JoinRequest",
     &::nimbral::sonvel::session::outEvent::JoinRequest::GetStaticType},
    {"nimbral::sonvel::session::outEvent::JoinRequestMissingPlayers",
     &::nimbral::sonvel::session::outEvent::JoinRequestMissingPlayers::GetStaticType},
    {"nimbral::sonvel::session::outEvent::Leave",
     &::nimbral::sonvel::session::outEvent::Leave::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerConnected",
     &::nimbral::sonvel::session::outEvent::PeerConnected::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerDiscovered",
     &::nimbral::sonvel::session::outEvent::PeerDiscovered::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerGone",
     &::nimbral::sonvel::session::outEvent::PeerGone::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerStreamOpen",
     &::nimbral::sonvel::session::outEvent::PeerStreamOpen::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PlayerJoined",
     &::nimbral::sonvel::session::outEvent::PlayerJoined::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PlayerUpdate",
     &::nimbral::sonvel::session::outEvent::PlayerUpdate::GetStaticType},
    {"nimbral::sonvel::session::outEvent::SessionDescriptorUpdate",
     &::nimbral::sonvel::session::outEvent::SessionDescriptorUpdate::GetStaticType},
    {"nimbral::sonvel::session::resultEvent::AddPlayer",
     &::nimbral::sonvel::session::resultEvent::AddPlayer::GetStaticType},
    {"nimbral::sonvel::simulation::inEvent::CreateCamera",
     &::nimbral::sonvel::simulation::inEvent::CreateCamera::GetStaticType},
    {"nimbral::sonvel::simulation::inEvent::DeleteCamera",
     &::nimbral::sonvel::simulation::inEvent::DeleteCamera::GetStaticType},
    {"nimbral::sonvel::simulation::inEvent::Event",
     &::nimbral::sonvel::simulation::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::simulation::inEvent::SetCameraStateHandler",
     &::nimbral::sonvel::simulation::inEvent::SetCameraStateHandler::GetStaticType},
    {"nimbral::sonvel::simulation::inEvent::SetObjectShape",
     &::nimbral::sonvel::simulation::inEvent::SetObjectShape::GetStaticType},
    {"nimbral::sonvel::simulation::outEvent::CameraReady",
     &::nimbral::sonvel::simulation::outEvent::CameraReady::GetStaticType},
    {"nimbral::sonvel::simulation::outFunc::WriteCameraState",
     &::nimbral::sonvel::simulation::outFunc::WriteCameraState::GetStaticType},
    {"nimbral::sonvel::simulation::resultEvent::CreateCamera",
     &::nimbral::sonvel::simulation::resultEvent::CreateCamera::GetStaticType},
    {"nimbral::sonvel::stats::inEvent::EnableDetailedStats",
     &::nimbral::sonvel::stats::inEvent::EnableDetailedStats::GetStaticType},
    {"nimbral::sonvel::stats::inEvent::Event", &::nimbral::sonvel::stats::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::stats::inEvent::SetFilter",
     &::nimbral::sonvel::stats::inEvent::SetFilter::GetStaticType},
    {"nimbral::sonvel::stats::inEvent::SetInterval",
     &::nimbral::sonvel::stats::inEvent::SetInterval::GetStaticType},
    {"nimbral::sonvel::stats::inEvent::SetStatsHandler",
     &::nimbral::sonvel::stats::inEvent::SetStatsHandler::GetStaticType},
    {"nimbral::sonvel::time::inEvent::Event", &::nimbral::sonvel::time::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::time::inEvent::SetSessionTimeInMs",
     &::nimbral::sonvel::time::inEvent::SetSessionTimeInMs::GetStaticType},
    {"nimbral::sonvel::time::inFunc::Function", &::nimbral::sonvel::time::inFunc::Function::GetStaticType},
    {"nimbral::sonvel::time::inFunc::GetSessionTimeInMs",
     &::nimbral::sonvel::time::inFunc::GetSessionTimeInMs::GetStaticType},
    {"nimbral::sonvel::time::inFunc::GetSystemTimeInMs",
     &::nimbral::sonvel::time::inFunc::GetSystemTimeInMs::GetStaticType},
    {"nimbral::sonvel::group::PlayerJoinedMessage",
     &::nimbral::sonvel::group::PlayerJoinedMessage::GetStaticType},
    {"nimbral::sonvel::group::PlayerUpdateMessage",
     &::nimbral::sonvel::group::PlayerUpdateMessage::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Unreachable",
     &::nimbral::sonvel::group::ConnectionEvents::Unreachable::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::DropPeer",
     &::nimbral::sonvel::group::ConnectionEvents::DropPeer::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::PeerConnected",
     &::nimbral::sonvel::group::ConnectionEvents::PeerConnected::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Gone",
     &::nimbral::sonvel::group::ConnectionEvents::Gone::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::ResponseRefused",
     &::nimbral::sonvel::group::ConnectionEvents::ResponseRefused::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::DisconnectPeer",
     &::nimbral::sonvel::group::ConnectionEvents::DisconnectPeer::GetStaticType},
    {"nimbral::sonvel::group::ConnectionEvents::Dropped",
     &::nimbral::sonvel::group::ConnectionEvents::Dropped::GetStaticType},
    {"nimbral::sonvel::session::internal::inEvent::SessionDeleted",
     &::nimbral::sonvel::session::internal::inEvent::SessionDeleted::GetStaticType},
    {"nimbral::sonvel::object::ResultEvent", &::nimbral::sonvel::object::ResultEvent::GetStaticType},
    {"nimbral::Function", &::nimbral::Function::GetStaticType},
    {"nimbral::FunctionReturn", &::nimbral::FunctionReturn::GetStaticType},
    {"nimbral::DataVisitor", &::nimbral::DataVisitor::GetStaticType},
    {"nimbral::ClearTouchDataVisitor", &::nimbral::ClearTouchDataVisitor::GetStaticType},
    {"nimbral::DeserializeDataVisitor", &::nimbral::DeserializeDataVisitor::GetStaticType},
    {"nimbral::RemoteTouchDataVisitor", &::nimbral::RemoteTouchDataVisitor::GetStaticType},
    {"nimbral::RetrieveTouchedDataVisitor", &::nimbral::RetrieveTouchedDataVisitor::GetStaticType},
    {"nimbral::SerializeDataVisitor", &::nimbral::SerializeDataVisitor::GetStaticType},
    {"nimbral::TouchDataVisitor", &::nimbral::TouchDataVisitor::GetStaticType},
    {"nimbral::sonvel::engine::inEvent::Event", &::nimbral::sonvel::engine::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::group::ResultEvent", &::nimbral::sonvel::group::ResultEvent::GetStaticType},
    {"nimbral::sonvel::group::outEvent::Event", &::nimbral::sonvel::group::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::group::outEvent::NetworkInactivityCleared",
     &::nimbral::sonvel::group::outEvent::NetworkInactivityCleared::GetStaticType},
    {"nimbral::sonvel::group::outEvent::NetworkInactivityRaised",
     &::nimbral::sonvel::group::outEvent::NetworkInactivityRaised::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PeerInactivityCleared",
     &::nimbral::sonvel::group::outEvent::PeerInactivityCleared::GetStaticType},
    {"nimbral::sonvel::group::outEvent::PeerInactivityRaised",
     &::nimbral::sonvel::group::outEvent::PeerInactivityRaised::GetStaticType},
    {"nimbral::sonvel::lan::inFunc::Function", &::nimbral::sonvel::lan::inFunc::Function::GetStaticType},
    {"nimbral::sonvel::lan::inFunc::FunctionReturn",
     &::nimbral::sonvel::lan::inFunc::FunctionReturn::GetStaticType},
    {"nimbral::sonvel::lan::inFunc::GenerateSessionIdReturn",
     &::nimbral::sonvel::lan::inFunc::GenerateSessionIdReturn::GetStaticType},
    {"nimbral::sonvel::object::inFunc::Function",
     &::nimbral::sonvel::object::inFunc::Function::GetStaticType},
    {"nimbral::sonvel::object::outEvent::Event", &::nimbral::sonvel::object::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::object::outEvent::ObjectProtocolEvent",
     &::nimbral::sonvel::object::outEvent::ObjectProtocolEvent::GetStaticType},
    {"nimbral::sonvel::object::outFunc::Function",
     &::nimbral::sonvel::object::outFunc::Function::GetStaticType},
    {"nimbral::sonvel::object::outFunc::FunctionReturn",
     &::nimbral::sonvel::object::outFunc::FunctionReturn::GetStaticType},
    {"nimbral::sonvel::object::outFunc::WriteMementoReturn",
     &::nimbral::sonvel::object::outFunc::WriteMementoReturn::GetStaticType},
    {"nimbral::sonvel::peerChannel::outEvent::Event",
     &::nimbral::sonvel::peerChannel::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::player::inEvent::Event", &::nimbral::sonvel::player::inEvent::Event::GetStaticType},
    {"nimbral::sonvel::session::outEvent::NetworkInactivityCleared",
     &::nimbral::sonvel::session::outEvent::NetworkInactivityCleared::GetStaticType},
    {"nimbral::sonvel::session::outEvent::NetworkInactivityRaised",
     &::nimbral::sonvel::session::outEvent::NetworkInactivityRaised::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerInactivityCleared",
     &::nimbral::sonvel::session::outEvent::PeerInactivityCleared::GetStaticType},
    {"nimbral::sonvel::session::outEvent::PeerInactivityRaised",
     &::nimbral::sonvel::session::outEvent::PeerInactivityRaised::GetStaticType},
    {"nimbral::sonvel::simulation::ResultEvent", &::nimbral::sonvel::simulation::ResultEvent::GetStaticType},
    {"nimbral::sonvel::simulation::outEvent::Event",
     &::nimbral::sonvel::simulation::outEvent::Event::GetStaticType},
    {"nimbral::sonvel::simulation::outFunc::Function",
     &::nimbral::sonvel::simulation::outFunc::Function::GetStaticType},
    {"nimbral::sonvel::time::inFunc::FunctionReturn",
     &::nimbral::sonvel::time::inFunc::FunctionReturn::GetStaticType},
    {"nimbral::sonvel::time::inFunc::GetSessionTimeInMsReturn",
     &::nimbral::sonvel::time::inFunc::GetSessionTimeInMsReturn::GetStaticType},
    {"nimbral::sonvel::time::inFunc::GetSystemTimeInMsReturn",
     &::nimbral::sonvel::time::inFunc::GetSystemTimeInMsReturn::GetStaticType},
    {"FactoryEntrynimbral::sonvel::GroupDescriptor",
     &FactoryEntry<::nimbral::sonvel::GroupDescriptor>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::GroupJoinAttachment",
     &FactoryEntry<::nimbral::sonvel::GroupJoinAttachment>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::SessionDescriptor",
     &FactoryEntry<::nimbral::sonvel::SessionDescriptor>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::DropMessage",
     &FactoryEntry<::nimbral::sonvel::group::DropMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::PeerConnectedMessage",
     &FactoryEntry<::nimbral::sonvel::group::PeerConnectedMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::PlayerJoinedMessage",
     &FactoryEntry<::nimbral::sonvel::group::PlayerJoinedMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::PlayerLeftMessage",
     &FactoryEntry<::nimbral::sonvel::group::PlayerLeftMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::PlayerUpdateMessage",
     &FactoryEntry<::nimbral::sonvel::group::PlayerUpdateMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::RequestMessage",
     &FactoryEntry<::nimbral::sonvel::group::RequestMessage>::GetStaticType},
    {"FactoryEntrynimbral::sonvel::group::ResponseMessage",
     &FactoryEntry<::nimbral::sonvel::group::ResponseMessage>::GetStaticType},
    {"nimbral::sonvel::latency::LatencyObject", &::nimbral::sonvel::latency::LatencyObject::GetStaticType},
    {"FactoryEntrynimbral::sonvel::latency::LatencyObject",
     &FactoryEntry<::nimbral::sonvel::latency::LatencyObject>::GetStaticType},
};

// Gives the reference value for every id check here. It uses zlib's CRC-32 instead of the
// program's own hash, so an error in NameId cannot cancel itself out by appearing on both sides of
// a comparison. The name must be a non-null, terminated string.
U32 ZlibCrc(const char* name)
{
    // Zero is the start value zlib expects for a new checksum. The length comes from strlen, so
    // the terminating zero byte is not hashed; counting it would change every id. zlib returns an
    // unsigned long, which is 64 bits wide on some platforms, but a CRC-32 fits in 32 bits and the
    // cast to U32 loses nothing.
    return U32(crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// Looks a name up by comparing text, not ids, so two names with the same CRC still find their own
// rows. It returns the address of the first match inside the list, and the duplicate check below
// relies on that address: callers must compare or read it and never treat it as a copy.
const RuntimeTypeRow* FindRow(const char* name)
{
    // The scan is linear and runs once or more for every row, which makes the tests quadratic in
    // the list's length. With a few hundred rows that is cheap, and it keeps the lookup free of
    // any order the list would otherwise have to keep.
    for (U32 i = 0; i < GetRuntimeTypeCount(); ++i)
        if (std::strcmp(GetRuntimeTypeRow(i).name, name) == 0)
            return &GetRuntimeTypeRow(i);
    // Null means that no row carries this name. That is an ordinary result for ListedChain, which
    // meets bases that have no row of their own, while the chain test treats it as a failure for
    // the names in kBound.
    return nullptr;
}

// Asks the program's own depth function about a name in the full list. A root counts as 1 and each
// step to a derived type adds 1; a name that is not known gives 0, as the expectations on the
// telling rows show.
U32 DepthOf(const char* name)
{
    // The address of row 0 is passed as the start of an array together with the count, so the rows
    // behind GetRuntimeTypeRow must lie next to each other in memory, and the list must not be
    // empty. The same function can then work on small tables as well as on the real list.
    return GetRuntimeTypeDepth(&GetRuntimeTypeRow(0), GetRuntimeTypeCount(), name);
}

// Checks the list on its own, without the classes: its size, each name's id, the range of depths,
// the absence of duplicates and a few depths known by hand. The comparison with the classes is
// left to the chain test, so a failure here points at the list, its hash or its depth function.
TEST(RuntimeTypeListTest, EveryRowHashesItsOwnNameAndHasADepthFromItsBases)
{
    // The exact count is pinned, so a row added or dropped by accident shows up at once; a
    // deliberate change of the list has to change this number too. ASSERT ends the test here,
    // since the loop below would otherwise run over a list already known to be wrong.
    ASSERT_EQ(GetRuntimeTypeCount(), 295u);
    // Walks the list through its public accessors and uses EXPECT inside, so one bad row does not
    // hide the rows after it.
    for (U32 i = 0; i < GetRuntimeTypeCount(); ++i)
    {
        // Kept as a reference on purpose. The duplicate check compares this row's address with the
        // one FindRow returns, and a local copy would have an address of its own and fail for
        // every row.
        const RuntimeTypeRow& row = GetRuntimeTypeRow(i);
        // Adds the row's name to every failure reported until the end of this iteration. Without
        // it the depth checks would print only two numbers and leave open which of the 295 rows
        // they belong to.
        SCOPED_TRACE(row.name);
        // The id that NameId computes from the text must equal zlib's value for the same text.
        // This ties the run-time ids to the standard CRC-32, so an id can be worked out from a
        // name alone with any implementation of that checksum.
        EXPECT_EQ(NameId(row.name, false, false).GetId(), ZlibCrc(row.name));
        // Read once and used by both range checks. The depth is derived from the chain of bases,
        // so a wrong base name in a row shows up here when it moves the depth out of range.
        const U32 depth = DepthOf(row.name);
        // The lower bound does more than it seems: 0 is the answer for a name that is not known,
        // so a listed name must give at least 1, the depth of a root.
        EXPECT_GE(depth, 1u);
        // Five is the deepest level in the list, reached by requests such as
        // object::inEvent::SendMasterBroadcast. A type derived from one of those would be the
        // first at level 6 and would need this bound raised.
        EXPECT_LE(depth, 5u);
        // FindRow stops at the first match, so for a name listed twice, say at rows 10 and 40, the
        // check passes at row 10 and fails at row 40, where the lookup returns the address of row
        // 10. Comparing pointers is what makes the second entry visible; comparing names would
        // always succeed.
        EXPECT_EQ(FindRow(row.name), &row) << "listed twice";
    }
    // The list's own telling rows.
    const std::pair<const char*, U32> depths[] = {
        {"nimbral::sonvel::object::inEvent::SendMasterBroadcast", 5},
        {"nimbral::sonvel::object::inEvent::SendReplicaMessage", 5},
        {"nimbral::sonvel::object::inEvent::Delete", 4},
        {"nimbral::sonvel::object::outEvent::MasterBroadcast", 4},
        {"nimbral::sonvel::object::resultEvent::Create", 4},
        {"nimbral::sonvel::group::resultEvent::Create", 4},
        {"nimbral::sonvel::lan::inEvent::internal::BroadcastLanDiscovery2", 2},
        {"nimbral::sonvel::session::internal::inEvent::PeerDiscovered", 3},
        {"nimbral::sonvel::registry::inEvent::AddObjectMementoEntry", 4},
        {"nimbral::sonvel::lan::outEvent::DiscoveredSession", 3},
        {"nimbral::Function", 1},
        {"FactoryEntrynimbral::sonvel::latency::LatencyObject", 2},
        {"nimbral::sonvel::unknown", 0},
    };
    // The samples show that depth follows the bases and not the namespaces in a name:
    // BroadcastLanDiscovery2 sits in a namespace nested four deep below nimbral, yet has depth 2,
    // one step below a root. nimbral::Function is a root itself with 1, the factory entry has one
    // ancestor and gives 2, and the last name is in no row, which pins 0 as the answer for unknown
    // names.
    for (const auto& [name, depth] : depths)
        EXPECT_EQ(DepthOf(name), depth) << name;
}

// The chain of names the list gives a type, root first.
std::vector<std::string> ListedChain(const char* name)
{
    // Holds copies of the names as std::string, so the result does not depend on the list's
    // pointers and can be compared by value. The type's own entries run root first as well, so the
    // two can be compared index by index.
    std::vector<std::string> chain;
    // Climbs from the type towards its root and ends when no further base is known. The names must
    // not form a cycle, since nothing but a missing base stops the loop.
    for (const char* at = name; at;)
    {
        // The climb meets the derived type first, so each ancestor goes in at the front. For a
        // type C with base B and root A the vector grows as C, then B C, then A B C. Shifting the
        // elements costs little, because the depth test holds the list to five levels.
        chain.insert(chain.begin(), at);
        // Must be looked up before the pointer moves on in the next statement, because step also
        // decides whether the fallbacks below may apply.
        const RuntimeTypeRow* step = FindRow(at);
        // Two cases end up null here: a row without a base, which is a true root, and a name
        // without a row. Only the second may be given a base by the fallbacks, which is why each
        // of them tests step first.
        at = step ? step->base : nullptr;
        // Some bases are named by rows but may have no row themselves, and the climb would stop at
        // them one level early. For these two the parent is supplied by hand. The pointer has
        // already been overwritten, so the current name is read back from the front of the chain,
        // where it was just put. A type whose base is nimbral::ResultEvent, for example, gets
        // nimbral::Event placed above that base and so becomes the third name instead of the
        // second.
        if (!step && (chain.front() == "nimbral::ResultEvent" ||
                      chain.front() == "nimbral::sonvel::lan::outEvent::Event"))
            at = "nimbral::Event";
        // The same completion for a descriptor base. Because it applies only when the lookup
        // failed, a row added to the list for this name later takes over with its own base, and
        // this line no longer has any effect.
        if (!step && chain.front() == "nimbral::sonvel::ObjectDescriptor")
            at = "nimbral::DataContainer";
        // The same for the start-up parameters. The name supplied here is itself looked up in the
        // next round, so it may have a row with further bases or end the chain as its root.
        if (!step && chain.front() == "nimbral::IProductParamStartup")
            at = "nimbral::ActorParam";
    }
    // Never empty for a non-null name: even a name without a row or a fallback comes back as a
    // chain of one. The result therefore does not prove that the type is listed, and the caller
    // has to check that separately.
    return chain;
}

// Joins the two descriptions of the hierarchy. The classes state their bases in code, the list
// states them as text, and for every row of kBound both must give the same names and ids in the
// same order, from the root down to the type itself.
TEST(RuntimeTypeListTest, ClassesOfTheListBuildTheirChainsRootFirstWithTheListsNames)
{
    // Collects the mismatches instead of failing at the first, so that one run shows every class
    // that is out of step with the list. A changed base class usually affects all types derived
    // from it, and the full set makes the common cause easy to see.
    std::vector<std::string> differing;
    // Each row is judged independently and in table order; the only thing carried from one round
    // to the next is the collected list of differences.
    for (const BoundType& bound : kBound)
    {
        // Has to come before the chain is built, since ListedChain answers even an unknown name
        // with a chain of one. ASSERT leaves the whole test at the first name without a row, so
        // rows after it are not compared in that run.
        ASSERT_NE(FindRow(bound.name), nullptr) << bound.name;
        // Calls the stored accessor and keeps the reference it returns, so the type object
        // examined is the one the class itself hands out.
        const DynamicType& type = bound.type();
        // The expected side, taken from the list and the fallbacks only. Nothing from the class
        // goes into it, which keeps the comparison independent.
        const std::vector<std::string> chain = ListedChain(bound.name);
        // The lengths are compared before any entry, because the loop below indexes the chain with
        // the type's depth as its limit. A class with five levels against a listed chain of four
        // would otherwise read past the end of the vector.
        bool same = std::strcmp(type.GetName(), bound.name) == 0 && chain.size() == type.GetDepth();
        // The loop stops at the first difference, as same is part of its condition. Both the id
        // and the text are compared: equal text would not show that the stored id is the CRC of
        // that text, and equal ids would not show that the names are equal, since different names
        // can share a CRC.
        for (U32 i = 0; same && i < type.GetDepth(); ++i)
            same = type.GetEntry(i).GetId() == ZlibCrc(chain[i].c_str()) &&
                   std::strcmp(type.GetEntry(i).GetText(), chain[i].c_str()) == 0;
        // The readable form of the chain is only put together for a type that failed, so matching
        // types cost no string building here.
        if (!same)
        {
            // Describes what the class really built, not what the list expected. The expected
            // chain can be read from the list, while the built one exists only at run time.
            std::string built;
            // Writes the separator before every entry except the first, so a chain of three reads
            // as root > middle > type, in the order in which the class stores it.
            for (U32 i = 0; i < type.GetDepth(); ++i)
                built += std::string(i ? " > " : "") + type.GetEntry(i).GetText();
            // The bound name goes in front because the last entry of the built chain may be the
            // very thing that is wrong, and the report would then not tell which row of kBound to
            // look at.
            differing.push_back(std::string(bound.name) + ": " + built);
        }
    }
    // Comparing with an empty vector, rather than testing for emptiness, makes the test framework
    // print the contents on failure, so every differing type appears with its built chain.
    EXPECT_EQ(differing, std::vector<std::string>{});
}

// Contrasts the two type tests on a type with the longest chain. IsA asks whether a type occurs
// anywhere in the object's chain, IsExactlyA whether it is the object's own type. Code that
// dispatches on a base needs the first; using the second there would miss every derived request.
TEST(RuntimeTypeListTest, TheDeepestRequestPassesItsAncestorsKindTestsAndOnlyItsOwnExactTest)
{
    // A const object without an initializer compiles only if the class has a default constructor
    // of its own or gives its members initial values. The other const objects in these tests rest
    // on the same rule.
    const object::inEvent::SendMasterBroadcast broadcast;
    // The root must be found from the far end of the chain. These five tests climb down from the
    // root to the type itself, so the first one that fails shows the level at which the chain
    // departs from the expected one.
    EXPECT_TRUE(IsA<Event>(broadcast));
    EXPECT_TRUE(IsA<object::inEvent::Event>(broadcast));
    EXPECT_TRUE(IsA<object::inEvent::ObjectEvent>(broadcast));
    EXPECT_TRUE(IsA<object::inEvent::ObjectMessageEvent>(broadcast));
    // A type counts as a kind of itself, so IsA includes the object's own type and callers need no
    // extra exact test for that case.
    EXPECT_TRUE(IsA<object::inEvent::SendMasterBroadcast>(broadcast));
    // Five types passed the kind test above and the depth is five as well, so the chain holds
    // these types and no additional level between them.
    EXPECT_EQ(broadcast.GetType().GetDepth(), 5u);
    // The exact test must refuse all four ancestors that the kind test has just accepted. An exact
    // test that looked for the type anywhere in the chain would be caught by the next four lines.
    EXPECT_FALSE(IsExactlyA<Event>(broadcast));
    EXPECT_FALSE(IsExactlyA<object::inEvent::Event>(broadcast));
    EXPECT_FALSE(IsExactlyA<object::inEvent::ObjectEvent>(broadcast));
    EXPECT_FALSE(IsExactlyA<object::inEvent::ObjectMessageEvent>(broadcast));
    EXPECT_TRUE(IsExactlyA<object::inEvent::SendMasterBroadcast>(broadcast));
    // Siblings of one depth, and a shallower object against a deeper type.
    EXPECT_FALSE(IsA<object::inEvent::SendMasterUnicast>(broadcast));
    // Takes a type from the upper part of the hierarchy, so that the object's chain is shorter
    // than that of the type it is asked about. The kind test then has to answer no without relying
    // on an entry the object does not have.
    const object::inEvent::Event twoDeep;
    // Secures the condition of the next line. If this type gained a base, the question below would
    // no longer be one about a two-level chain, so the test stops instead of passing for another
    // reason.
    ASSERT_EQ(twoDeep.GetType().GetDepth(), 2u);
    EXPECT_FALSE(IsA<object::inEvent::ObjectEvent>(twoDeep));
    // An object from another family of requests, with a chain of three entries. It has the same
    // kind of root as the object requests but must not be taken for one of them.
    const ban::inEvent::AddPeer shallow;
    ASSERT_EQ(shallow.GetType().GetDepth(), 3u);
    EXPECT_FALSE(IsA<object::inEvent::ObjectEvent>(shallow));
    // Comes from the same namespace as ObjectEvent without being derived from it. The name
    // suggests a kinship that the chain does not have, so code that handles every ObjectEvent does
    // not receive a Create.
    const object::inEvent::Create create;
    ASSERT_EQ(create.GetType().GetDepth(), 3u);
    // Depth 3 against a type of depth 5: the asked type lies two levels below anything in the
    // object's chain, so the answer must be no.
    EXPECT_FALSE(IsA<object::inEvent::SendReplicaMessage>(create));
    EXPECT_FALSE(IsA<object::inEvent::ObjectEvent>(create));
}

// Classes that share fields without sharing a type: a call is no event to a type test, a join by
// reference id no join, a connection event with a reason no Reached, and the notification and
// request helpers tell the field-sharing kinds from their siblings.
TEST(RuntimeTypeListTest, FieldSharingClassesKeepTheTypesOfTheList)
{
    // A call that asks the receiver to write something, with nimbral::Function as its root instead
    // of Event. The checks that follow show that a handler testing for Event does not see it, even
    // though it belongs to the object namespace.
    const object::outFunc::WriteMemento write;
    EXPECT_TRUE(IsA<::nimbral::Function>(write));
    EXPECT_TRUE(IsA<object::outFunc::Function>(write));
    EXPECT_FALSE(IsA<Event>(write));
    EXPECT_FALSE(IsA<object::inEvent::Event>(write));
    // The helper answers more broadly than the type tests above: this object is no Event and no
    // object::inEvent::Event, and still counts as an object event. Replacing the helper by a plain
    // IsA on the event base would silently leave out calls such as this one.
    EXPECT_TRUE(object::IsObjectEvent(write));
    // The second call, from the lan namespace, shows the same split: it is found under the
    // function base of its own namespace and not under Event.
    const lan::inFunc::GenerateSessionId generate;
    EXPECT_FALSE(IsA<Event>(generate));
    EXPECT_TRUE(IsA<lan::inFunc::Function>(generate));

    // Joining by reference id is a request of its own beside RequestJoin, not a special form of
    // it. Code that handles joins therefore has to test for both types; a test for RequestJoin
    // alone lets this one pass by.
    const player::inEvent::RequestJoinSessionRefId byRefId;
    EXPECT_TRUE(IsA<player::inEvent::Event>(byRefId));
    EXPECT_FALSE(IsA<player::inEvent::RequestJoin>(byRefId));
    // Reach and Reached differ by two letters and are separate types, neither standing in for the
    // other here. A mix-up compiles without complaint wherever both are accepted as connection
    // events, so the difference is checked at run time.
    const group::ConnectionEvents::Reach reach;
    EXPECT_FALSE(IsA<group::ConnectionEvents::Reached>(reach));
    // Whether an event carries a reason is decided by the helper per kind. Reach gives no and
    // RequestRefused gives yes, so callers should ask it before they read a reason from an event
    // they know only by its base.
    EXPECT_FALSE(group::ConnectionEvents::CarriesReason(reach));
    EXPECT_TRUE(group::ConnectionEvents::CarriesReason(group::ConnectionEvents::RequestRefused()));

    // Two kinds that must count as notifications. The helper is given temporaries, which live
    // until the end of the full expression, so it may look at them during the call but must not
    // keep a reference.
    EXPECT_TRUE(session::outEvent::IsNotification(session::outEvent::PeerGone()));
    EXPECT_TRUE(session::outEvent::IsNotification(session::outEvent::PeerInactivityRaised()));
    // The word Leave occurs in several session namespaces. This internal one and the request on
    // the next line must both be refused, so the helper has to go by the type and cannot go by the
    // last part of the name.
    EXPECT_FALSE(session::outEvent::IsNotification(session::internal::outEvent::Leave()));
    EXPECT_FALSE(session::outEvent::IsNotification(session::inEvent::Leave()));
    // Each request holds its own record: a transfer is a session request and no leave.
    const session::inEvent::TransferHost transfer;
    // Being found under the common session base is what lets a transfer reach code that accepts
    // any session request.
    EXPECT_TRUE(IsA<session::inEvent::Event>(transfer));
    // Guards against deriving one request from another merely to reuse its fields. If TransferHost
    // were built on Leave, a handler testing for Leave first would treat a change of host as a
    // departure.
    EXPECT_FALSE(IsA<session::inEvent::Leave>(transfer));
    // The same for Kick, which also must not be handled as if the sender itself had asked to
    // leave.
    EXPECT_FALSE(IsA<session::inEvent::Leave>(session::inEvent::Kick()));
    // The namespace field comes from the base: one session reference id per event.
    session::inEvent::SetSessionHandler handler;
    // Writes through the base class and then reads through the derived one. If SetSessionHandler
    // declared a field of the same name, it would hide the base's field: the 9 would land in one
    // copy and the next line would read the other. Equal values show that there is a single field.
    static_cast<session::inEvent::Event&>(handler).sessionRefId = 9;
    EXPECT_EQ(handler.sessionRefId, 9);
    // A freshly built event starts with -1 as its reference id, so a receiver can tell an id that
    // was never filled in from 0, which the field could otherwise hold by accident.
    EXPECT_EQ(session::outEvent::HostElected().sessionRefId, -1);
}

// Ids are CRC-32 values, and different names can share one. The kind tests can live with that as
// long as the names sit at different depths, so the clash search has to refuse a pair at one depth
// and accept the same pair at two.
TEST(RuntimeTypeListTest, TwoNamesWithOneIdAtOneDepthAreRefused)
{
    // "plumless" and "buckeroo" share the CRC-32 0x4DDB0C25 (zlib agrees).
    ASSERT_EQ(ZlibCrc("plumless"), 0x4DDB0C25u);
    // Both words are checked before use, because the rest of the test has no meaning unless they
    // really collide. The ASSERT stops the test if the premise fails.
    ASSERT_EQ(ZlibCrc("buckeroo"), 0x4DDB0C25u);
    // The search reports the colliding pair through these two pointers. They start as null, so the
    // text comparisons further down cannot succeed on leftover values.
    const char* first = nullptr;
    const char* second = nullptr;
    // Both colliding names have the same parent and so stand at depth 2, below a root at depth 1.
    // The null base marks the root, in the same form as the rows of the real list.
    const RuntimeTypeRow same[] = {{"root", nullptr}, {"plumless", "root"}, {"buckeroo", "root"}};
    // The 3 is the number of rows and must be kept in step with the table. ASSERT is used because
    // the two names below are only of interest if a clash was found.
    ASSERT_TRUE(FindRuntimeTypeClash(same, 3, first, second));
    // The pair comes back in table order, the earlier row first, and by name, so a clash in the
    // real list can be traced to the two rows that cause it.
    EXPECT_STREQ(first, "plumless");
    EXPECT_STREQ(second, "buckeroo");
    // At two depths the kind test still tells them apart.
    const RuntimeTypeRow apart[] = {{"plumless", nullptr}, {"buckeroo", "plumless"}};
    // Here one colliding name is the parent of the other, at depths 1 and 2, and no clash is
    // reported. Only the return value is tested; the two pointers may still hold the names from
    // the call before.
    EXPECT_FALSE(FindRuntimeTypeClash(apart, 2, first, second));
    // Applies the same search to the whole list. A new type whose name collides with another at
    // its depth fails here, and giving it another name changes its id and removes the clash.
    EXPECT_FALSE(FindRuntimeTypeClash(&GetRuntimeTypeRow(0), GetRuntimeTypeCount(), first, second));
    // The program's own check of the list must agree with the separate findings above.
    EXPECT_TRUE(CheckRuntimeTypeList());
}

// Pins the limit on factory names. Two long class names that differ only after the cut would get
// the same entry name and therefore the same id, so a class name has 244 characters to be distinct
// in.
TEST(RuntimeTypeListTest, FactoryEntryNamesAreCutAt256Characters)
{
    // One character more than the limit, for the terminating zero. The buffer starts
    // uninitialized, so everything read below must have been written by the call.
    char buffer[257];
    // Longer than the limit even without the prefix, which makes the cut certain. Using a single
    // repeated letter lets the kept part be checked by its length alone.
    const std::string longName(300, 'x');
    BuildFactoryEntryName(buffer, longName.c_str());
    // strlen finds the end only because the result is terminated even when it was cut. The 256
    // characters include the prefix, and the zero takes the last place in the buffer.
    EXPECT_EQ(std::strlen(buffer), 256u);
    // Takes exactly 12 characters, the length of the prefix, which must survive in full. When
    // space runs out, the class name is shortened at its end.
    EXPECT_EQ(std::string(buffer, 12), "FactoryEntry");
    // Reads from behind the prefix up to the terminator: 256 less 12 leaves 244 of the 300
    // letters, and the other 56 are dropped.
    EXPECT_EQ(std::string(buffer + 12), std::string(244, 'x'));
    // Reuses the buffer while it is still full of the long name. The short result has 12 plus 35,
    // thus 47 characters, and has to be terminated there, or the old letters would show up behind
    // it.
    BuildFactoryEntryName(buffer, "nimbral::sonvel::group::DropMessage");
    // Compares the full text up to the terminator, which covers the missing separator and the
    // fresh end of the string in one step. This is also the form in which kBound spells the entry
    // for DropMessage.
    EXPECT_STREQ(buffer, "FactoryEntrynimbral::sonvel::group::DropMessage");
}
} // namespace
} // namespace nimbral::sonvel
