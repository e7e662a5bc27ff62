#pragma once

// Peer programs (nimbral_peer, or another one given) run as processes of their own, for the tests
// that need several engines on several addresses.
#include "support/ChildProcess.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::Testing
{
// A peer program in its own process. A thread of its own reads everything it prints, so the
// program never waits on a full pipe while the test waits on another process; every wait here is
// bounded, by default until shortly before the test's time limit (support/TestTime.hpp).
class PeerProcess
{
public:
    ~PeerProcess() { Stop(); }
#ifdef NIMBRAL_PEER_PROGRAM
    bool Start(const char* address, const std::vector<std::string>& options = {})
    {
        return StartProgram(NIMBRAL_PEER_PROGRAM, address, options);
    }
#endif
    // Any peer program that takes "--address" and prints "ready <address>:<port> <guid>" first.
    bool StartProgram(const char* program, const char* address, const std::vector<std::string>& options = {})
    {
        // A program that died makes a write to it fail, rather than end the tests.
        static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
        (void)pipeSignalIgnored;
        TestSupport::tChildRun run;
        run.mProgram = program;
        run.mArguments = {"--address", address};
        run.mArguments.insert(run.mArguments.end(), options.begin(), options.end());
        run.mKeepOutput = true;
        if (!mProcess.fStart(run) || mProcess.fFirstLine().rfind("ready ", 0) != 0)
            return false;
        // "ready <address>:<port> <guid>"
        mPeer = mProcess.fFirstLine().substr(6);
        mReading = true;
        mReader = std::thread(
            [this]
            {
                std::string line;
                while (mReading)
                    if (mProcess.fReadLine(line, 50))
                    {
                        std::lock_guard<std::mutex> lock(mMutex);
                        mLines.push_back(line);
                        mArrived.notify_all();
                    }
                    else
                        // At the end of its output the read fails at once.
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
            });
        return true;
    }
    void Send(const std::string& command)
    {
        EXPECT_TRUE(mProcess.fSendLine(command)) << command;
    }
    // Waits until a line read now or before holds the piece (the time in milliseconds at most, or
    // until the test's deadline).
    bool Await(const std::string& piece, int milliseconds = TestSupport::cUntilTestLimit)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        size_t seen = 0;
        const auto holds = [&]
        {
            for (; seen < mLines.size(); ++seen)
                if (mLines[seen].find(piece) != std::string::npos)
                    return true;
            return false;
        };
        const auto deadline =
            milliseconds < 0 ? TestSupport::fTestDeadline()
                             : std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (mArrived.wait_until(lock, deadline, holds))
            return true;
        ADD_FAILURE() << "not printed: " << piece << "; lines:\n" << Shown(mLines);
        return false;
    }
    // The events, results and session lines among the lines, one a line.
    static std::string Shown(const std::vector<std::string>& lines)
    {
        std::string shown;
        for (const std::string& kept : lines)
            if (kept.rfind("log ", 0) != 0 || kept.find("session") != std::string::npos ||
                kept.find("Session") != std::string::npos)
                shown += kept + "\n";
        return shown;
    }
    // Lets the time pass, then counts the lines, read now or before, holding the piece.
    size_t Count(const std::string& piece, int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        size_t count = 0;
        for (const std::string& kept : Lines())
            count += kept.find(piece) != std::string::npos;
        return count;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    // Forgets the lines read so far.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }
    // Ends the program at once, as a crash would.
    void Kill()
    {
        ::kill(mProcess.fPid(), SIGKILL);
        Stop();
    }
    // Ends the program (its input closes; it is ended after a while when it does not quit).
    void Stop()
    {
        mReading = false;
        if (mReader.joinable())
            mReader.join();
        mProcess.fStop();
    }
    // "<address>:<port> <guid>"
    const std::string& Peer() const
    {
        return mPeer;
    }

private:
    TestSupport::tServerProcess mProcess;
    std::string mPeer;
    std::thread mReader;
    std::atomic<bool> mReading{false};
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::vector<std::string> mLines;
};

#ifdef NIMBRAL_PEER_PROGRAM
// The helpers below drive nimbral_peer by its commands.

// The joiner's home session asks the host for a ticket to the host's session 0c0d (its session
// 1), the host's game accepts, the joiner joins with the ticket and, once the host's game has been
// asked, it admits the joiner as the given PeerId.
inline void JoinThroughTicket(PeerProcess& host, PeerProcess& joiner, int peerId,
                              const std::string& sessionId = "0c0d")
{
    host.Clear();
    joiner.Clear();
    joiner.Send("requestticket " + host.Peer() + " " + sessionId);
    ASSERT_TRUE(host.Await("(SRefId 1) Received TicketRequest message (PeerDescriptorId "));
    host.Send("acceptticket 1 " + joiner.Peer());
    ASSERT_TRUE(joiner.Await("result nimbral::sonvel::session::internal::resultEvent::RequestTicket 1 "));
    joiner.Send("join");
    ASSERT_TRUE(host.Await("(SRefId 1) Notify JoinRequest."));
    host.Send("acceptjoin 1 " + std::to_string(peerId));
}

// A (127.0.0.2) creates 0c0d and B (.3) joins it as PeerId 1, each program with its options.
inline void StartAndJoin(PeerProcess& a, PeerProcess& b, const std::vector<std::string>& aOptions = {},
                         const std::vector<std::string>& bOptions = {})
{
    ASSERT_TRUE(a.Start("127.0.0.2", aOptions));
    ASSERT_TRUE(b.Start("127.0.0.3", bOptions));
    a.Send("create shared 0c0d");
    ASSERT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
    ASSERT_NO_FATAL_FAILURE(JoinThroughTicket(a, b, 1));
    ASSERT_TRUE(b.Await("result nimbral::sonvel::session::resultEvent::RequestJoin 1 "));
    ASSERT_TRUE(a.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 1 0 "));
}

// Both programs quit and say so.
inline void QuitBoth(PeerProcess& a, PeerProcess& b)
{
    a.Send("quit");
    b.Send("quit");
    EXPECT_TRUE(a.Await("bye"));
    EXPECT_TRUE(b.Await("bye"));
}

// A full mesh of three peer programs on 127.0.0.2 to .4: A creates 0c0d; B, then C, each get a
// ticket and join. C's table names B, so C and B connect for the session: each of the three sees
// the two others connected, B and C hear their join result once each, and A's game is asked about
// each join once. C's table comes in two parts (A and B, then C).
struct Mesh
{
    PeerProcess a;
    PeerProcess b;
    PeerProcess c;

    void Build(const std::vector<std::string>& options)
    {
        ASSERT_TRUE(a.Start("127.0.0.2", options));
        ASSERT_TRUE(b.Start("127.0.0.3", options));
        ASSERT_TRUE(c.Start("127.0.0.4", options));
        a.Send("create shared 0c0d");
        ASSERT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
        const std::string joinResult = "result nimbral::sonvel::session::resultEvent::RequestJoin 1 ";
        const std::string connected = "event nimbral::sonvel::session::outEvent::PeerConnected 1 ";
        ASSERT_NO_FATAL_FAILURE(JoinThroughTicket(a, b, 1));
        ASSERT_TRUE(b.Await(joinResult));
        ASSERT_TRUE(a.Await(connected + "1 0 "));
        ASSERT_NO_FATAL_FAILURE(JoinThroughTicket(a, c, 2));
        ASSERT_TRUE(c.Await(joinResult));
        EXPECT_TRUE(c.Await("(SRefId 1) Received SessionTable message (Version 2) (Part 1/2)"));
        EXPECT_TRUE(c.Await("(SRefId 1) Received SessionTable message (Version 2) (Part 2/2)"));
        EXPECT_TRUE(c.Await("(SRefId 1) Session time is synchronized."));
        for (const char* peer : {"0 0 ", "1 0 "})
            ASSERT_TRUE(c.Await(connected + peer)) << peer;
        ASSERT_TRUE(b.Await(connected + "2 0 "));
        ASSERT_TRUE(a.Await(connected + "2 0 "));
        EXPECT_EQ(c.Count(joinResult, 1000), 1u);
        EXPECT_EQ(b.Count(joinResult, 0), 1u);
        EXPECT_EQ(a.Count("(SRefId 1) Notify JoinRequest.", 0), 1u);
        for (auto [peer, local] : {std::pair{&a, "0"}, std::pair{&b, "1"}, std::pair{&c, "2"}})
        {
            peer->Send("info 1");
            EXPECT_TRUE(peer->Await(std::string("info 1 0 ") + local));
        }
    }
    void Quit()
    {
        for (PeerProcess* peer : {&a, &b, &c})
            peer->Send("quit");
        for (PeerProcess* peer : {&a, &b, &c})
            EXPECT_TRUE(peer->Await("bye"));
    }
};
#endif
} // namespace nimbral::Testing

#ifdef NIMBRAL_PEER_PROGRAM

namespace nimbral::sonvel
{
using Testing::JoinThroughTicket;
using Testing::Mesh;
using Testing::PeerProcess;
using Testing::QuitBoth;
using Testing::StartAndJoin;
} // namespace nimbral::sonvel
#endif
