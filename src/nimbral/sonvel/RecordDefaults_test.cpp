// The defaults of the request records whose fields follow the layer's record table (values from
// the table, by hand): namespace headers, handler ids, the statistics switches, and the engine's
// initialisation record.
#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/ObjectEvents.hpp"
#include "nimbral/sonvel/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/QosEvents.hpp"
#include "nimbral/sonvel/RegistryEvents.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"
#include "nimbral/sonvel/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/SimulationEvents.hpp"
#include "nimbral/sonvel/StatsEvents.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
TEST(RecordDefaultsTest, RequestsStartWithTheTablesDefaults)
{
    const struct
    {
        const char* field;
        S64 value;
        S64 expected;
    } rows[] = {
        {"Event.resultHandlerRefId", Event().GetReplyTo(), -1},
        {"Event.userValue", S64(Event().GetCookie()), 0},
        {"object::inEvent::Event.objectRefId", object::inEvent::Refresh().objectRefId, -1},
        {"object::outEvent::Event.objectRefId", object::outEvent::Ready().objectRefId, -1},
        {"object::ResultEvent.objectRefId", object::resultEvent::Create().objectRefId, -1},
        {"object::inEvent::Create.objectRefId", object::inEvent::Create().objectRefId, -1},
        {"session::inEvent::SetSessionHandler.handler", session::inEvent::SetSessionHandler().handlerRefId, -1},
        {"session::inEvent::SetSessionHandler.sessionRefId", session::inEvent::SetSessionHandler().sessionRefId, -1},
        {"session::inEvent::Kick.peer", session::inEvent::Kick().peerId, -1},
        {"QOS::inEvent::SetQOSHandler.handler", QOS::inEvent::SetQOSHandler().handlerRefId, -1},
        {"simulation::inEvent::DeleteCamera.camera", simulation::inEvent::DeleteCamera().cameraRefId, -1},
        {"simulation::inEvent::SetCameraStateHandler.handler",
         simulation::inEvent::SetCameraStateHandler().handlerRefId, -1},
        {"simulation::inEvent::SetObjectShape.object", simulation::inEvent::SetObjectShape().objectRefId, -1},
        {"stats::inEvent::EnableDetailedStats.enable", stats::inEvent::EnableDetailedStats().enable, 1},
        {"stats::inEvent::SetFilter", stats::inEvent::SetFilter().filter, 0},
        {"stats::inEvent::SetInterval", stats::inEvent::SetInterval().interval, 0},
        {"stats::inEvent::SetStatsHandler", stats::inEvent::SetStatsHandler().handlerRefId, -1},
        {"registry::inEvent::AddObjectType.flag", registry::inEvent::AddObjectType().flag, 0},
        {"SEngineParamInit.first", engine::SEngineParamInit().maximumSessions, 1},
        {"SEngineParamInit.groupMode", engine::SEngineParamInit().groupMode, 0},
        {"SEngineParamInit.socketCreationFlag", engine::SEngineParamInit().socketCreationFlag, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
    // Unset name ids hash to all ones.
    EXPECT_EQ(objectObserver::inEvent::AddGroupObserver().groupType.GetId(), NameId::NONE);
    EXPECT_EQ(session::inEvent::Kick().reasonId.GetId(), NameId::NONE);
    // The engine's start-up record keeps the table's values for the fields it has.
    const engine::SEngineParamStartUp startUp;
    const S64 startUpRows[][2] = {
        {startUp.localPort, 3074},           {startUp.keyLength, 0},
        {startUp.peerIdleTimeoutMs, 20000},  {startUp.peerReachingTimeoutMs, 5000},
        {startUp.peerDirectConnectTimeoutMs, 1250}, {startUp.peerConnectedTimeoutMs, 5000},
        {startUp.peerOtherStateTimeoutMs, 1000},    {startUp.peerInactivityThresholdMs, 2500},
        {startUp.internetMode, 0},           {startUp.lanEnabled, 0},
        {startUp.lanReuseAddress, 1},        {startUp.lanPort, 6200},
        {startUp.lanLoopback, 0},            {startUp.lanDiscoveryPort, 6300},
        {startUp.useBindAddress, 0},         {startUp.peerLimit, 0xFFFF},
        {startUp.maxUpStreamLan, 18096000},  {startUp.initialUpStreamLan, 4096000},
        {startUp.minUpStreamLan, 256000},    {startUp.maxUpStreamInternet, 1024000},
        {startUp.initialUpStreamInternet, 500000}, {startUp.minUpStreamInternet, 500000},
        {startUp.regulatorEnabled, 1},       {startUp.lossWindowSize, 60},
        {startUp.compressionAdaptation, 1},  {startUp.packingTimeSliceMs, 60},
        {startUp.reservationIntervalMs, 100}, {startUp.engineOutEventTarget, -1},
        {startUp.packetPoolInitialCount, 32}, {startUp.packetPoolGrowth, 32},
        {startUp.packetPoolMaximum, 10000},  {startUp.peerPacketLimit, 20000},
        {startUp.windowEventHandler, -1},    {startUp.mementoHistory, 24},
    };
    for (size_t i = 0; i < sizeof(startUpRows) / sizeof(startUpRows[0]); ++i)
        EXPECT_EQ(startUpRows[i][0], startUpRows[i][1]) << "start-up row " << i;
    EXPECT_FLOAT_EQ(startUp.lossLowThreshold, 0.1f);
    EXPECT_FLOAT_EQ(startUp.lossHighThreshold, 0.35f);
    EXPECT_FLOAT_EQ(startUp.lossHighReduction, 0.08f);
    EXPECT_FLOAT_EQ(startUp.lossLowReduction, 0.01f);
    EXPECT_FLOAT_EQ(startUp.compressionRecoveryStep, 0.0005f);
    EXPECT_FLOAT_EQ(startUp.peerChannelShare, 0.8f);
    for (U8 byte : startUp.key)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(sizeof(startUp.key), 64u);
    EXPECT_EQ(sizeof(startUp.packetCipherKey), 128u);
}
} // namespace
} // namespace nimbral::sonvel
