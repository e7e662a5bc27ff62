#pragma once

// The running test's time limit, which bounds the waits of the test support: a wait for an event
// (a line a program prints, a program's end, a server's first line, a state a test polls for)
// lasts until the event comes or until shortly before the test's own limit, never for a window of
// its own that a loaded machine can miss. What the wait found missing is then still reported
// before the limit ends the test program.

#include <chrono>

namespace TestSupport
{
using tTestClock = std::chrono::steady_clock;

// Called by the test programs' main as each test starts, with the test's limit in seconds (0: no
// limit).
void fStartTestTime(unsigned limitSeconds) noexcept;

// When the running test's waits give up: its limit less a tenth of it (at least two seconds),
// left to report; an hour from now when the test has no limit.
tTestClock::time_point fTestDeadline() noexcept;

// Milliseconds from now to that point, at least 1.
int fMsLeftInTest() noexcept;

// The given time from now, but never past the test's deadline: a wait that must end sooner than
// the test (a check that nothing comes within a while) keeps its own time.
int fMsWithinTest(int milliseconds) noexcept;
} // namespace TestSupport
