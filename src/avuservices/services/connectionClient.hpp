#pragma once

// The facade's connection client: it keeps the player's live link to the services' notification
// server (one websocket), over which the server names the link and other players' instant
// messages arrive, and searches and updates the services' registry of connections. Each
// operation returns at once: without a valid session it has already failed with 258, and at
// most four of the client's requests run at a time (a fifth fails at once with 7). The first
// initiation also starts the job that drains the link for the rest of the client's life.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/connectionInfo.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/websocket/webSocketConnection.hpp"

#include <atomic>
#include <cstdint>

namespace avuservices
{

class JobManager;

// The link and what the server told of it, shared by count between the client and its jobs, so
// that a job that outlives the client still finds both. The link is replaced and read whole under
// the lock, so a reader sees the old link or the new one.
class ConnectionState final : public RefCountedObject
{
public:
    ConnectionState();

    SmartPointer<WebSocketConnection> getConnection() const;
    // Holds `connection` in place of the current link; a different link also forgets the own
    // connection info, which belonged to the link it replaces.
    void replaceConnection(const SmartPointer<WebSocketConnection>& connection);

    void setOwnConnectionInfo(const OwnConnectionInfo& info);
    OwnConnectionInfo getOwnConnectionInfo() const;
    String getOwnConnectionId() const;

private:
    mutable CriticalSection m_lock;
    SmartPointer<WebSocketConnection> m_connection;
    OwnConnectionInfo m_own;
};

class ConnectionClient final : public ServiceClient
{
public:
    // Requests processing at once at most.
    static constexpr uint16_t kMaxJobs = 4;
    // Full pages a search asks for at most unless told otherwise (24 connections a page).
    static constexpr uint32_t kDefaultMaxSearchPages = 100;

    explicit ConnectionClient(ServiceHub& facade);
    // Cancels the draining job and the requests still processing; the link itself stays open
    // while a job holds it.
    ~ConnectionClient() override;

    // Opens the link asking for these message types (with "QK_CONNECTION_ESTABLISHED") and with
    // `jsonData` (a JSON object's text, may be empty) attached, and succeeds once the server has
    // named it; fails with 2050 while a link is connected.
    AsyncResult<void> initiateConnection(const List<String>& messageTypes, const String& jsonData);
    // The registered connections of these profiles, optionally only of these applications and
    // accepting these message types, page by page.
    AsyncResult<ConnectionsByProfile> requestConnections(const List<String>& profileIds,
                                                         const List<String>& applicationIds,
                                                         const List<String>& messageTypes);
    // Closes the link (a closed link succeeds at once); the client keeps it as closed.
    AsyncResult<void> terminateConnection();
    // Attaches the object `jsonData` (empty: {}) to every registered connection of the player's
    // profile for this application, one after the other.
    AsyncResult<void> updateConnection(const String& jsonData);

    void setOwnConnectionInfo(const OwnConnectionInfo& info) { m_state->setOwnConnectionInfo(info); }
    OwnConnectionInfo getOwnConnectionInfo() const { return m_state->getOwnConnectionInfo(); }
    SmartPointer<WebSocketConnection> getConnection() const { return m_state->getConnection(); }
    // The draining job's result: Available until the first initiation starts it.
    const AsyncResult<void>& getManagementResult() const noexcept { return m_managementResult; }

    // A search that finds a full page after this many pages stops there with a Warning and
    // answers what it found (at least 1).
    void setMaxSearchPages(uint32_t pages) noexcept { m_maxSearchPages.store(pages < 1 ? 1 : pages); }
    uint32_t getMaxSearchPages() const noexcept { return m_maxSearchPages.load(); }

private:
    // Creates the result, checks the session, and launches the job that `make` builds for it.
    template <class T, class Make>
    AsyncResult<T> launch(const char* description, Make make);

    JobManager* m_requestJobManager;
    JobManager* m_managementJobManager;
    AsyncResult<void> m_managementResult;
    // Set by the initiation that starts the draining job (no lock: launching one takes the
    // scheduler's, which the client's deletion holds).
    std::atomic<bool> m_managementStarted{false};
    SmartPointer<ConnectionState> m_state;
    std::atomic<uint32_t> m_maxSearchPages{kDefaultMaxSearchPages};
};

} // namespace avuservices
