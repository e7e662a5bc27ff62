/*
 * Holds a fixed table of run-time type names with their bases and answers how many rows there are,
 * how deep a type lies and whether two rows clash. A depth comes from following base names from
 * row to row until a null base, with a second, small table supplying bases that are not rows
 * themselves. The clash search combines that depth with the id made from each name, over whichever
 * rows the caller passes. The final check runs the search once over the fixed table and keeps the
 * answer. Only names link the rows, so a base must be spelled exactly as in its own row.
 */
#include "nimbral/sonvel/engine/RuntimeTypeList.hpp"

#include "nimbral/base/NameId.hpp"

#include <cstdio>
#include <cstring>

namespace nimbral::sonvel
{
namespace
{
// Every run-time type this layer builds a descriptor for, with its base (null for a root).
const RuntimeTypeRow kRows[] = {
    {"nimbral::Function", nullptr},
    {"nimbral::FunctionReturn", nullptr},
    {"nimbral::DataVisitor", nullptr},
    {"nimbral::IProductParamInit", nullptr},
    {"nimbral::ClearTouchDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::DeserializeDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::RemoteTouchDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::RetrieveTouchedDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::SerializeDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::TouchDataVisitor", "nimbral::DataVisitor"},
    {"nimbral::sonvel::Agent", nullptr},
    {"nimbral::sonvel::BasePacket", nullptr},
    {"nimbral::sonvel::MementoOperator", nullptr},
    {"nimbral::sonvel::AgentMemento", "nimbral::sonvel::Agent"},
    {"nimbral::sonvel::AgentMessage", "nimbral::sonvel::Agent"},
    {"nimbral::sonvel::RoutablePacket", "nimbral::sonvel::BasePacket"},
    {"nimbral::sonvel::PeerPacket", "nimbral::sonvel::RoutablePacket"},
    {"nimbral::sonvel::CServiceUnicastDataContainer", "nimbral::DataContainer"},
    {"nimbral::sonvel::GroupDescriptor", "nimbral::DataContainer"},
    {"nimbral::sonvel::GroupJoinAttachment", "nimbral::DataContainer"},
    {"nimbral::sonvel::PlayerDescriptor", "nimbral::DataContainer"},
    {"nimbral::sonvel::SecureKey", "nimbral::DataContainer"},
    {"nimbral::sonvel::SessionJoinAttachment", "nimbral::DataContainer"},
    {"nimbral::sonvel::SessionTicket", "nimbral::DataContainer"},
    {"nimbral::sonvel::SessionTicketAttachment", "nimbral::DataContainer"},
    {"nimbral::sonvel::SessionTicketRequestAttachment", "nimbral::DataContainer"},
    {"nimbral::sonvel::SimulationObjectDescriptor", "nimbral::sonvel::ObjectDescriptor"},
    {"nimbral::sonvel::ban::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::ban::inEvent::AddIPAddress", "nimbral::sonvel::ban::inEvent::Event"},
    {"nimbral::sonvel::ban::inEvent::AddPeer", "nimbral::sonvel::ban::inEvent::Event"},
    {"nimbral::sonvel::ban::inEvent::RemoveIPAddress", "nimbral::sonvel::ban::inEvent::Event"},
    {"nimbral::sonvel::ban::inEvent::RemovePeer", "nimbral::sonvel::ban::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::emulator::inEvent::ApplyEmulatorPreset", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::CorruptReceivedPacket", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::DelaySendPacket", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::DropSendPacket", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::DuplicateSendPacket", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::Enable", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::ReorderSendPacket", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::emulator::inEvent::UploadBandwidth", "nimbral::sonvel::emulator::inEvent::Event"},
    {"nimbral::sonvel::engine::SEngineParamInit", "nimbral::IProductParamInit"},
    {"nimbral::sonvel::engine::SEngineParamStartUp", "nimbral::IProductParamStartup"},
    {"nimbral::sonvel::engine::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::engine::inEvent::EnableRegulatorEvent", "nimbral::sonvel::engine::inEvent::Event"},
    {"nimbral::sonvel::group::DropMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::PeerConnectedMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::PlayerJoinedMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::PlayerLeftMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::PlayerUpdateMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::RequestMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::ResponseMessage", "nimbral::DataContainer"},
    {"nimbral::sonvel::group::GroupManagerStartUpParam", "nimbral::ActorParam"},
    {"nimbral::sonvel::group::ResultEvent", "nimbral::ResultEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::PeerEvent", "nimbral::Event"},
    {"nimbral::sonvel::group::ConnectionEvents::DisconnectPeer", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Discovered", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::DropPeer", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Dropped", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Gone", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::PeerConnected", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Reach", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Reached", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::ReceivedRequest", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::RequestAccepted", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::RequestRefused", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::ResponseAccepted", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::ResponseRefused", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::SendRequest", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::ConnectionEvents::Unreachable", "nimbral::sonvel::group::ConnectionEvents::PeerEvent"},
    {"nimbral::sonvel::group::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::group::inEvent::AcceptAddPeerRequest", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::Create", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::Delete", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::DisconnectPeer", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::RefuseAddPeerRequest", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::RequestAddPeer", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::SetAddPeerRequestHandler", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::inEvent::SetGroupHandler", "nimbral::sonvel::group::inEvent::Event"},
    {"nimbral::sonvel::group::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::group::outEvent::AddPeerRequest", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::NetworkInactivityCleared", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::NetworkInactivityRaised", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PeerConnected", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PeerDiscovered", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PeerGone", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PeerInactivityCleared", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PeerInactivityRaised", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PlayerJoined", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PlayerLeft", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::outEvent::PlayerUpdate", "nimbral::sonvel::group::outEvent::Event"},
    {"nimbral::sonvel::group::resultEvent::Create", "nimbral::sonvel::group::ResultEvent"},
    {"nimbral::sonvel::group::resultEvent::RequestAddPeer", "nimbral::sonvel::group::ResultEvent"},
    {"nimbral::sonvel::lan::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::lan::inEvent::DiscoverSession", "nimbral::sonvel::lan::inEvent::Event"},
    {"nimbral::sonvel::lan::inEvent::SetDiscoveryHandler", "nimbral::sonvel::lan::inEvent::Event"},
    {"nimbral::sonvel::lan::inEvent::internal::BroadcastLanDiscovery2", "nimbral::Event"},
    {"nimbral::sonvel::lan::inFunc::Function", "nimbral::Function"},
    {"nimbral::sonvel::lan::inFunc::FunctionReturn", "nimbral::FunctionReturn"},
    {"nimbral::sonvel::lan::inFunc::GenerateSessionId", "nimbral::sonvel::lan::inFunc::Function"},
    {"nimbral::sonvel::lan::inFunc::GenerateSessionIdReturn", "nimbral::sonvel::lan::inFunc::FunctionReturn"},
    {"nimbral::sonvel::lan::outEvent::DiscoveredSession", "nimbral::sonvel::lan::outEvent::Event"},
    {"nimbral::sonvel::latency::LatencyObject", "nimbral::DataContainer"},
    {"nimbral::sonvel::object::ResultEvent", "nimbral::ResultEvent"},
    {"nimbral::sonvel::object::resultEvent::Create", "nimbral::sonvel::object::ResultEvent"},
    {"nimbral::sonvel::object::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::object::inEvent::Create", "nimbral::sonvel::object::inEvent::Event"},
    {"nimbral::sonvel::object::inEvent::EnableReplication", "nimbral::sonvel::object::inEvent::Event"},
    {"nimbral::sonvel::object::inEvent::ObjectEvent", "nimbral::sonvel::object::inEvent::Event"},
    {"nimbral::sonvel::object::inEvent::Scan", "nimbral::sonvel::object::inEvent::Event"},
    {"nimbral::sonvel::object::inEvent::AcceptGiveMasterRole", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::AcceptReplaceGoneMasterCandidacy", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::AcquireMasterRole", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::Activate", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::AddReplica", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::Delete", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::DeleteWithDescriptor", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::GiveMasterRole", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::MementoActivation", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::ObjectMessageEvent", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::Refresh", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::RefuseGiveMasterRole", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::RefuseReplaceGoneMasterCandidacy", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::RemoveReplica", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::SetMigrationMode", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::SetRefreshRate", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::SetReplicationMode", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::SynchronizeMemento", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::UpdateObjectDescriptor", "nimbral::sonvel::object::inEvent::ObjectEvent"},
    {"nimbral::sonvel::object::inEvent::SendMasterBroadcast", "nimbral::sonvel::object::inEvent::ObjectMessageEvent"},
    {"nimbral::sonvel::object::inEvent::SendMasterUnicast", "nimbral::sonvel::object::inEvent::ObjectMessageEvent"},
    {"nimbral::sonvel::object::inEvent::SendReplicaMessage", "nimbral::sonvel::object::inEvent::ObjectMessageEvent"},
    {"nimbral::sonvel::object::inFunc::Function", "nimbral::Function"},
    {"nimbral::sonvel::object::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::object::outEvent::AcquireMasterRoleFail", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::GiveMasterRole", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::GiveMasterRoleFail", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterGone", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterResolved", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterRoleAcquired", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterRoleLost", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterRoleMigrated", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MementoTransmissionThresholdClear", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MementoTransmissionThresholdRaise", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MessageTransmissionThresholdClear", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MessageTransmissionThresholdRaise", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ObjectProtocolEvent", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::Ready", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ReplaceGoneMaster", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ReplicaGone", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ReplicaResolved", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ResolvedLegacy", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::ResolvedReplicaReady", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::SessionMigrationEnd", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::SessionMigrationStart", "nimbral::sonvel::object::outEvent::Event"},
    {"nimbral::sonvel::object::outEvent::MasterBroadcast", "nimbral::sonvel::object::outEvent::ObjectProtocolEvent"},
    {"nimbral::sonvel::object::outEvent::MasterUnicast", "nimbral::sonvel::object::outEvent::ObjectProtocolEvent"},
    {"nimbral::sonvel::object::outEvent::ReadMemento", "nimbral::sonvel::object::outEvent::ObjectProtocolEvent"},
    {"nimbral::sonvel::object::outEvent::ReplicaMessage", "nimbral::sonvel::object::outEvent::ObjectProtocolEvent"},
    {"nimbral::sonvel::object::outFunc::Function", "nimbral::Function"},
    {"nimbral::sonvel::object::outFunc::FunctionReturn", "nimbral::FunctionReturn"},
    {"nimbral::sonvel::object::outFunc::WriteMemento", "nimbral::sonvel::object::outFunc::Function"},
    {"nimbral::sonvel::object::outFunc::WriteSimulationInfo", "nimbral::sonvel::object::outFunc::Function"},
    {"nimbral::sonvel::object::outFunc::WriteMementoReturn", "nimbral::sonvel::object::outFunc::FunctionReturn"},
    {"nimbral::sonvel::objectObserver::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::objectObserver::inEvent::AddGroupObserver", "nimbral::sonvel::objectObserver::inEvent::Event"},
    {"nimbral::sonvel::objectObserver::inEvent::RemoveGroupObserver", "nimbral::sonvel::objectObserver::inEvent::Event"},
    {"nimbral::sonvel::objectObserver::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::objectObserver::outEvent::Discovered", "nimbral::sonvel::objectObserver::outEvent::Event"},
    {"nimbral::sonvel::objectObserver::outEvent::Gone", "nimbral::sonvel::objectObserver::outEvent::Event"},
    {"nimbral::sonvel::peer::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::peer::inEvent::SetNATType", "nimbral::sonvel::peer::inEvent::Event"},
    {"nimbral::sonvel::peer::inEvent::SetRttHandler", "nimbral::sonvel::peer::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::AddChannelHandler", "nimbral::sonvel::peerChannel::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::RemoveChannelHandler", "nimbral::sonvel::peerChannel::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcast", "nimbral::sonvel::peerChannel::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerBroadcastExclude", "nimbral::sonvel::peerChannel::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::inEvent::SendPeerUnicast", "nimbral::sonvel::peerChannel::inEvent::Event"},
    {"nimbral::sonvel::peerChannel::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdClear", "nimbral::sonvel::peerChannel::outEvent::Event"},
    {"nimbral::sonvel::peerChannel::outEvent::MessageTransmissionThresholdRaise", "nimbral::sonvel::peerChannel::outEvent::Event"},
    {"nimbral::sonvel::peerChannel::outEvent::PeerBroadcast", "nimbral::sonvel::peerChannel::outEvent::Event"},
    {"nimbral::sonvel::peerChannel::outEvent::PeerUnicast", "nimbral::sonvel::peerChannel::outEvent::Event"},
    {"nimbral::sonvel::player::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::player::inEvent::AcceptAddPlayerRequest", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::AcceptFollowHost", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::AcceptJoinRequest", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::AcceptTicket", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RefuseAddPlayerRequest", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RefuseFollowHost", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RefuseJoinRequest", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RefuseTicket", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RemovePlayer", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RequestAddPlayer", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RequestJoin", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::RequestJoinSessionRefId", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::player::inEvent::UpdatePlayer", "nimbral::sonvel::player::inEvent::Event"},
    {"nimbral::sonvel::QOS::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::QOS::inEvent::Ping", "nimbral::sonvel::QOS::inEvent::Event"},
    {"nimbral::sonvel::QOS::inEvent::PingMultiple", "nimbral::sonvel::QOS::inEvent::Event"},
    {"nimbral::sonvel::QOS::inEvent::SetPingReplyUserData", "nimbral::sonvel::QOS::inEvent::Event"},
    {"nimbral::sonvel::QOS::inEvent::SetQOSHandler", "nimbral::sonvel::QOS::inEvent::Event"},
    {"nimbral::sonvel::QOS::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::QOS::outEvent::LatencyEvent", "nimbral::sonvel::QOS::outEvent::Event"},
    {"nimbral::sonvel::QOS::outEvent::PingReply", "nimbral::sonvel::QOS::outEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::registry::inEvent::AddObjectGroupType", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddObjectMementoOperatorToEntry", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddObjectProtocolEntry", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddObjectType", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddPeerChannelProtocolEntry", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddPeerChannelType", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddSimulationCameraShape", "nimbral::sonvel::registry::inEvent::Event"},
    {"nimbral::sonvel::registry::inEvent::AddObjectMementoEntry", "nimbral::sonvel::registry::inEvent::AddObjectProtocolEntry"},
    {"nimbral::sonvel::session::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::session::inEvent::AcceptHostCandidacy", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::AcceptTicketRequest", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::ChangeSessionDescriptor", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Create", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Dissolve", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::DistributeTicket", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::HostElectAcknowledge", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Kick", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Leave", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::PeerDiscoveredReply", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::RefuseHostCandidacy", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::RefuseTicketRequest", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::RemoveTicket", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::RequestTicketSessionId", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::RequestTicketSessionRefId", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Restart", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::Secede", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::SetHostCandidacySessionPeerIdVector", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::SetSessionHandler", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::inEvent::TransferHost", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::internal::inEvent::PeerDiscovered", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::internal::inEvent::SessionCreated", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::internal::inEvent::SessionDeleted", "nimbral::sonvel::session::inEvent::Event"},
    {"nimbral::sonvel::session::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::session::outEvent::AddPlayerRequest", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::HostElected", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::HostMigrationEnd", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::HostMigrationStart", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::JoinRequest", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::JoinRequestMissingPlayers", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::Leave", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::NetworkInactivityCleared", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::NetworkInactivityRaised", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerConnected", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerDiscovered", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerGone", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerInactivityCleared", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerInactivityRaised", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PeerStreamOpen", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PlayerJoined", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::PlayerUpdate", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::outEvent::SessionDescriptorUpdate", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::internal::outEvent::Leave", "nimbral::sonvel::session::outEvent::Event"},
    {"nimbral::sonvel::session::resultEvent::AddPlayer", "nimbral::ResultEvent"},
    {"nimbral::sonvel::simulation::ResultEvent", "nimbral::ResultEvent"},
    {"nimbral::sonvel::simulation::resultEvent::CreateCamera", "nimbral::sonvel::simulation::ResultEvent"},
    {"nimbral::sonvel::simulation::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::simulation::inEvent::CreateCamera", "nimbral::sonvel::simulation::inEvent::Event"},
    {"nimbral::sonvel::simulation::inEvent::DeleteCamera", "nimbral::sonvel::simulation::inEvent::Event"},
    {"nimbral::sonvel::simulation::inEvent::SetCameraStateHandler", "nimbral::sonvel::simulation::inEvent::Event"},
    {"nimbral::sonvel::simulation::inEvent::SetObjectShape", "nimbral::sonvel::simulation::inEvent::Event"},
    {"nimbral::sonvel::simulation::outEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::simulation::outEvent::CameraReady", "nimbral::sonvel::simulation::outEvent::Event"},
    {"nimbral::sonvel::simulation::outFunc::Function", "nimbral::Function"},
    {"nimbral::sonvel::simulation::outFunc::WriteCameraState", "nimbral::sonvel::simulation::outFunc::Function"},
    {"nimbral::sonvel::stats::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::stats::inEvent::EnableDetailedStats", "nimbral::sonvel::stats::inEvent::Event"},
    {"nimbral::sonvel::stats::inEvent::SetFilter", "nimbral::sonvel::stats::inEvent::Event"},
    {"nimbral::sonvel::stats::inEvent::SetInterval", "nimbral::sonvel::stats::inEvent::Event"},
    {"nimbral::sonvel::stats::inEvent::SetStatsHandler", "nimbral::sonvel::stats::inEvent::Event"},
    {"nimbral::sonvel::time::inEvent::Event", "nimbral::Event"},
    {"nimbral::sonvel::time::inEvent::SetSessionTimeInMs", "nimbral::sonvel::time::inEvent::Event"},
    {"nimbral::sonvel::time::inFunc::Function", "nimbral::Function"},
    {"nimbral::sonvel::time::inFunc::FunctionReturn", "nimbral::FunctionReturn"},
    {"nimbral::sonvel::time::inFunc::GetSessionTimeInMs", "nimbral::sonvel::time::inFunc::Function"},
    {"nimbral::sonvel::time::inFunc::GetSystemTimeInMs", "nimbral::sonvel::time::inFunc::Function"},
    {"nimbral::sonvel::time::inFunc::GetSessionTimeInMsReturn", "nimbral::sonvel::time::inFunc::FunctionReturn"},
    {"nimbral::sonvel::time::inFunc::GetSystemTimeInMsReturn", "nimbral::sonvel::time::inFunc::FunctionReturn"},
    {"FactoryEntrynimbral::sonvel::GroupDescriptor", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::GroupJoinAttachment", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::SessionDescriptor", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::DropMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::PeerConnectedMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::PlayerJoinedMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::PlayerLeftMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::PlayerUpdateMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::RequestMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::group::ResponseMessage", "nimbral::BaseFactoryEntry"},
    {"FactoryEntrynimbral::sonvel::latency::LatencyObject", "nimbral::BaseFactoryEntry"},
};

// The bases of the list that belong to the core or to neighbouring layers, with their depths.
const RuntimeTypeRow kOutsideBases[] = {
    {"nimbral::Event", nullptr},
    {"nimbral::DataContainer", nullptr},
    {"nimbral::ActorParam", nullptr},
    {"nimbral::IProductParamStartup", "nimbral::ActorParam"},
    {"nimbral::BaseFactoryEntry", nullptr},
    {"nimbral::ResultEvent", "nimbral::Event"},
    {"nimbral::sonvel::ObjectDescriptor", "nimbral::DataContainer"},
    {"nimbral::sonvel::lan::outEvent::Event", "nimbral::Event"},
};

// Finds a type by its full name, first in the rows given and then in the outside bases, and
// answers null when neither has it. Both passes scan from the start, so the first of two rows with
// one name wins, and a given row hides an outside base of the same name. The result points into
// the table that matched, so it must not be kept longer than those rows live.
const RuntimeTypeRow* FindRow(const RuntimeTypeRow* rows, U32 count, const char* name) noexcept
{
    // With a count of 0 this pass does nothing, rows is not read and only the outside bases can
    // match. The whole name has to be equal, including case: nimbral::sonvel::GroupDescriptor and
    // FactoryEntrynimbral::sonvel::GroupDescriptor are two separate types. Neither name may be
    // null, since strcmp reads both.
    for (U32 i = 0; i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return &rows[i];
    // This second pass lets a chain leave the given rows. nimbral::sonvel::SecureKey names
    // nimbral::DataContainer as its base, which is not a row of the layer; without this table the
    // walk would break off there and the depth would come out as 0 instead of 2.
    for (const RuntimeTypeRow& row : kOutsideBases)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    // Null tells the depth walk that the chain is broken, for example by a misspelled base. A new
    // row whose base comes from another layer therefore needs that base in the outside table,
    // together with the base's own bases up to a root.
    return nullptr;
}

// The deepest chain of the layer has five types; a longer walk means a loop in the rows.
constexpr U32 MAX_DEPTH = 8;
} // namespace

// Counts the layer's own rows and leaves out the outside bases. It is the exclusive upper bound
// for row indexes as well as the count that goes with the fixed table when it is searched for
// clashes.
U32 GetRuntimeTypeCount() noexcept
{
    // Taken from the size of the array, so adding or removing a row needs no second edit. This
    // holds only while kRows is an array at this point; for a pointer, sizeof would measure the
    // pointer itself.
    return U32(sizeof(kRows) / sizeof(kRows[0]));
}

// An index at or past the count gives the first row, nimbral::Function, so the reference names an
// existing row for every index. The answer does not show that the index was out of range, so a
// caller walking the rows has to stop at GetRuntimeTypeCount by itself.
const RuntimeTypeRow& GetRuntimeTypeRow(U32 index) noexcept
{
    // The index is unsigned, so one comparison covers both ends: -1 converted to U32 becomes
    // 4294967295, lies past the count and gives row 0. The last row has the index count - 1; the
    // count itself already gives row 0 again.
    return kRows[index < GetRuntimeTypeCount() ? index : 0];
}

// Counts the types from the named one up to its root, both included: 1 for a root, 2 for a type
// right under one. An answer of 0 is not a depth but the mark of a chain that cannot be followed:
// a null name, a name or base in neither table, or more than MAX_DEPTH types. The order of the
// rows does not matter to the walk, since each step searches the tables from their start.
U32 GetRuntimeTypeDepth(const RuntimeTypeRow* rows, U32 count, const char* name) noexcept
{
    // For nimbral::sonvel::PeerPacket the walk goes to RoutablePacket and on to BasePacket, whose
    // base is null, so the answer is 3. nimbral::sonvel::object::inEvent::SendMasterUnicast takes
    // five steps: itself, ObjectMessageEvent, ObjectEvent, the Event of its namespace and last
    // nimbral::Event, which is found among the outside bases.
    U32 depth = 0;
    // The increment runs after the body, so inside the loop depth is the number of types already
    // counted, and a type is counted only once its row has been found. A null name does not enter
    // the loop and leaves the depth at 0.
    for (const char* at = name; at; ++depth)
    {
        // The limit is tested before the lookup, so at most eight rows are followed. A chain of
        // exactly eight still answers 8, because the null base of its root ends the loop before
        // the test runs again; a ninth type gets null. With a row that is its own base, the steps
        // at depth 0 to 7 succeed and the one at depth 8 fails, where the walk would otherwise
        // never end.
        const RuntimeTypeRow* row = depth < MAX_DEPTH ? FindRow(rows, count, at) : nullptr;
        // The count so far is dropped, because a partial count would look like a real depth. For a
        // row whose base is in neither table, depth is already 1 when the base is looked up, which
        // is the answer for a root.
        if (!row)
            return 0;
        // A null base ends the loop, but only after the increment, so the root is counted too.
        // Just the name is carried on, not the row: the next step looks it up again, given rows
        // first, so a chain may pass from one table to the other at any step.
        at = row->base;
    }
    // The loop ends normally only on a null base or a null name. A value from 1 to 8 therefore
    // stands for a complete chain, and a 0 returned here means that the name was null.
    return depth;
}

// Looks for two rows with the same id at the same depth, trying the pairs in table order, and
// answers true with the first pair found. Rows at different depths may share an id without being
// reported. The given rows are compared only with each other; the outside bases merely help to
// work out the depths. On false the two names stay as the caller set them.
bool FindRuntimeTypeClash(const RuntimeTypeRow* rows, U32 count, const char*& first,
                          const char*& second) noexcept
{
    // The outer row is the earlier one of each pair. For three rows the pairs are 0 and 1, 0 and
    // 2, 1 and 2; with no row or a single one there is no pair and the answer is false. The number
    // of pairs grows with the square of the count: 100 rows make 4950.
    for (U32 i = 0; i < count; ++i)
    {
        // Made once for the outer row and kept through the inner loop. The two flags must be the
        // same here and in the inner comparison; otherwise the ids would be made in different ways
        // and equal values would say nothing about the names.
        const U32 id = NameId(rows[i].name, false, false).GetId();
        // This can be 0 when the row's chain cannot be followed. Two such rows count as being at
        // the same depth and are reported if their ids are equal, while a row with 0 and a row
        // with 2 are not reported as a pair.
        const U32 depth = GetRuntimeTypeDepth(rows, count, rows[i].name);
        // Starting one past the outer row keeps a row from being compared with itself, which would
        // match, and from meeting an earlier row a second time with the places swapped. For the
        // last row the inner loop starts at the count and does nothing.
        for (U32 j = i + 1; j < count; ++j)
        {
            // The id test comes first and skips the depth walk when the ids differ, so the string
            // searches through the tables run only for pairs with equal ids. A name listed twice
            // passes both tests: the ids come from the same text, and the walk finds the earlier
            // row both times. Such a pair is reported even if its two rows name different bases.
            if (NameId(rows[j].name, false, false).GetId() != id ||
                GetRuntimeTypeDepth(rows, count, rows[j].name) != depth)
                continue;
            // Both results are pointers to the rows' own names, not copies, so they last as long
            // as those strings do. The first comes from the lower index and the second from the
            // higher. They are written only on the way to a true answer, so a caller may rely on
            // them only after true.
            first = rows[i].name;
            second = rows[j].name;
            // The search ends with this pair. Further clashes in the same rows show up only when
            // this one has been resolved and the search is run again.
            return true;
        }
    }
    // No pair matched. This tells nothing about the chains themselves: rows with an unknown base
    // also lead here as long as no two rows agree in both id and depth.
    return false;
}

// Runs the clash search over the layer's own rows and answers true when no two of them share an id
// at one depth. The search is done on the first call only, and later calls return the kept answer,
// so asking again costs little. A clash is told in two ways: false to each caller, and a line on
// stderr from the call that did the search.
bool CheckRuntimeTypeList() noexcept
{
    // The initialiser of a function-local static runs once, and the language makes other threads
    // that arrive meanwhile wait for its result. Calling the lambda on the spot keeps both the
    // search and the message inside that single run; with an ordinary local, each call would
    // repeat the search and print the line again.
    static const bool clean = []
    {
        // Null is only a starting value here. The search sets both names before it answers true,
        // and the message, which must not hand a null pointer to a %s, is reached only in that
        // case.
        const char* first = nullptr;
        const char* second = nullptr;
        // The meaning is turned round at this point: the search answers true when it has found a
        // clash, while the kept flag is true when there is none.
        if (!FindRuntimeTypeClash(kRows, GetRuntimeTypeCount(), first, second))
            return true;
        // Names just the first pair found, so a table with several clashes still gives a single
        // line. The two types are also at the same depth, which the text does not mention. If the
        // cause is a row entered twice, the line shows the same name in both places.
        std::fprintf(stderr, "Sonvel run-time types %s and %s share one id\n", first, second);
        // The process goes on after a clash; what a false answer leads to is left to the caller.
        return false;
    }();
    // The kept answer does not go out of date, because the rows it was worked out from are
    // constant while the process runs.
    return clean;
}
} // namespace nimbral::sonvel
