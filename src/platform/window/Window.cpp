#include "platform/window/Window.hpp"

#include "platform/window/WindowBackend.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/kernel/InjectedFailures.hpp"
#include "platform/kernel/StopRequest.hpp"

#include <csignal>
#include <pthread.h>
#include <time.h>
#include <semaphore.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform
{
namespace
{
constexpr std::int32_t cFrame = 8;
constexpr std::int32_t cCaption = 23;
constexpr std::int32_t cMenuBar = 20;

struct tClassRecord
{
    std::string mName;
    std::string mMenuName;
    tWindowClass mClass;
};

struct tDisplay
{
    std::int32_t mWidth = 1920;
    std::int32_t mHeight = 1080;
    std::int32_t mTaskBar = 40;
};

// Windows and classes belong to the main thread; the lock only guards against a careless
// caller on another thread corrupting the lists.
struct tWindows
{
    std::mutex mLock;
    std::vector<tClassRecord> mClasses;
    std::vector<tNativeWindow*> mWindows;
    tDisplay mDisplay;
    std::unordered_map<tLParam, std::vector<tTouchInput>> mTouchInputs;
    tLParam mNextTouchHandle = 1;
};

tWindows& fState()
{
    static tWindows* state = new tWindows; // lives as long as the process
    return *state;
}

thread_local std::deque<tMessage> tQueue;

tInjectedFailures gCreateFailures;
tInjectedFailures gTouchReadFailures;
std::atomic<tWindow> gForeground{nullptr};
std::atomic<std::uint8_t> gKeys[256];
const tWindowBackend* gBackend = nullptr;

// Headless closing: frames left before the close message (0: none asked), whether the count was
// read from the environment, and the flag the signal handler raises.
std::uint32_t gCloseFramesLeft = 0;
bool gCloseFramesRead = false;
volatile std::sig_atomic_t gCloseSignalled = 0;
// The last peek found the queue empty: the next one begins a frame.
bool gQueueDrained = true;

// The close a signal asks for is taken by the message pump between frames, after the running
// frame however long it takes. A frame that never ends would hold it back for good, so a
// watchdog thread, woken by the handler, ends the process when no pump takes the close and the
// running frame has gone on far longer than frames do: on the pumping thread's own processor
// time (a script in an endless loop spins), cSpinGrace of it after the signal or cSlowFrames
// times what frames have been taking when that is more; or, for a frame that waits without
// spinning, on the clock, cBlockedGrace or cSlowFrames times the frames' time. A machine under
// load stretches frames on the clock but not on the processor, so frames that end are never
// taken for ones that do not. A second signal ends the process at once. Start-up, before the
// first pump, has its own way out (its waits give up on the stop request).
constexpr std::chrono::milliseconds cSpinGrace{2000};
constexpr std::chrono::milliseconds cBlockedGrace{60000};
constexpr std::int64_t cSlowFrames = 8;
sem_t gSignalWake;
// Read by the watchdog thread: a lock-free atomic, which a handler may store to.
std::atomic<int> gLastSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> gSignalCount{0};
std::atomic<bool> gPumpStarted{false};
std::atomic<bool> gCloseTaken{false};
// The clock a frame waiting without spinning is measured on (tests shorten it).
std::atomic<std::int64_t> gBlockedGraceUs{std::chrono::microseconds(cBlockedGrace).count()};
// The pumping thread's processor-time clock, set at its first pump.
std::atomic<clockid_t> gPumpCpuClock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<bool> gPumpCpuClockSet{false};
// When the running frame began and how long frames have been taking (averages that follow
// them, an eighth of the way a frame), on the steady clock and on the pumping thread's
// processor time, in microseconds; the pump writes them, the watchdog reads them.
std::atomic<std::int64_t> gFrameBeganUs{0};
std::atomic<std::int64_t> gFrameTimeUs{0};
std::atomic<std::int64_t> gFrameBeganCpuUs{0};
std::atomic<std::int64_t> gFrameCpuUs{0};

std::int64_t fNowUs() noexcept
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pumping thread's processor time; 0 before its first pump.
std::int64_t fPumpCpuUs() noexcept
{
    if (!gPumpCpuClockSet.load(std::memory_order_acquire))
    {
        return 0;
    }
    timespec time{};
    if (clock_gettime(gPumpCpuClock.load(std::memory_order_relaxed), &time) != 0)
    {
        return 0;
    }
    return static_cast<std::int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

void fFollow(std::atomic<std::int64_t>& began, std::atomic<std::int64_t>& average, std::int64_t now) noexcept
{
    const std::int64_t was = began.exchange(now, std::memory_order_relaxed);
    if (was != 0)
    {
        const std::int64_t mean = average.load(std::memory_order_relaxed);
        average.store(mean + (now - was - mean) / 8, std::memory_order_relaxed);
    }
}

// A new frame begins: the one before it ended now.
void fOnFrameBegins() noexcept
{
    if (!gPumpCpuClockSet.load(std::memory_order_relaxed))
    {
        clockid_t clock{};
        if (pthread_getcpuclockid(pthread_self(), &clock) == 0)
        {
            gPumpCpuClock.store(clock, std::memory_order_relaxed);
            gPumpCpuClockSet.store(true, std::memory_order_release);
        }
    }
    fFollow(gFrameBeganUs, gFrameTimeUs, fNowUs());
    fFollow(gFrameBeganCpuUs, gFrameCpuUs, fPumpCpuUs());
}

std::int64_t fGraceUs(std::int64_t floorUs, const std::atomic<std::int64_t>& frameUs) noexcept
{
    return std::max(floorUs, cSlowFrames * frameUs.load(std::memory_order_relaxed));
}

void fOnTerminationSignal(int signal) noexcept
{
    gLastSignal.store(signal, std::memory_order_relaxed);
    gSignalCount.fetch_add(1, std::memory_order_relaxed);
    gCloseSignalled = 1;
    // Start-up waits that would hold the window's close back give up.
    fRequestStop();
    sem_post(&gSignalWake);
}

[[noreturn]] void fEndBySignal(int signal) noexcept
{
    static const char cNote[] = "the running frame did not end after a termination signal: stopped\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, cNote, sizeof(cNote) - 1);
    std::signal(signal, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, signal);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void fWaitForSignal() noexcept
{
    while (sem_wait(&gSignalWake) != 0 && errno == EINTR)
    {
    }
}

void fWatchTerminationSignals() noexcept
{
    fWaitForSignal();
    // Where the running frame stood when the signal came, on the clock and on the processor;
    // taken again while no pump has run.
    std::int64_t signalledUs = fNowUs();
    std::int64_t signalledCpuUs = fPumpCpuUs();
    while (!gCloseTaken.load(std::memory_order_acquire))
    {
        const std::int64_t nowUs = fNowUs();
        const std::int64_t cpuUs = fPumpCpuUs();
        if (!gPumpStarted.load(std::memory_order_acquire))
        {
            signalledUs = nowUs;
            signalledCpuUs = cpuUs;
        }
        else if (gSignalCount.load(std::memory_order_relaxed) > 1 ||
                 cpuUs - signalledCpuUs >=
                     fGraceUs(std::chrono::microseconds(cSpinGrace).count(), gFrameCpuUs) ||
                 nowUs - signalledUs >=
                     fGraceUs(gBlockedGraceUs.load(std::memory_order_relaxed), gFrameTimeUs))
        {
            fEndBySignal(gLastSignal.load(std::memory_order_relaxed));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Signals that came before the close was taken are spent; the next one ends the process.
    while (sem_trywait(&gSignalWake) == 0)
    {
    }
    fWaitForSignal();
    fEndBySignal(gLastSignal.load(std::memory_order_relaxed));
}

void fReadCloseFrames() noexcept
{
    if (gCloseFramesRead)
    {
        return;
    }
    gCloseFramesRead = true;
    if (std::uint32_t frames = 0; Development::fHeadlessCloseFrames(frames))
    {
        gCloseFramesLeft = frames;
    }
}

tClassRecord* fFindClass(tWindows& state, const char* name) noexcept
{
    for (tClassRecord& record : state.mClasses)
    {
        if (record.mName == name)
        {
            return &record;
        }
    }
    return nullptr;
}

bool fHasMenu(const tNativeWindow& window) noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    const tClassRecord* record = fFindClass(state, window.mClassName.c_str());
    return record != nullptr && !record->mMenuName.empty();
}

tRect fClientRectOf(const tNativeWindow& window) noexcept
{
    const tRect frame = fFrameFor(window.mStyle, fHasMenu(window));
    return {0, 0, std::max(0, window.mRect.fWidth() - frame.mLeft - frame.mRight),
            std::max(0, window.mRect.fHeight() - frame.mTop - frame.mBottom)};
}

tLParam fSizeParameter(std::int32_t width, std::int32_t height) noexcept
{
    return static_cast<tLParam>((static_cast<std::uint32_t>(height) & 0xFFFF) << 16 |
                                (static_cast<std::uint32_t>(width) & 0xFFFF));
}
} // namespace

tRect fFrameFor(std::uint32_t style, bool hasMenu) noexcept
{
    tRect frame;
    if ((style & (cWsThickFrame | cWsCaption)) != 0)
    {
        frame = {cFrame, cFrame, cFrame, cFrame};
    }
    if ((style & cWsCaption) == cWsCaption)
    {
        frame.mTop += cCaption;
    }
    if (hasMenu)
    {
        frame.mTop += cMenuBar;
    }
    return frame;
}

void* fModuleInstance() noexcept
{
    static char module;
    return &module;
}

bool fRegisterWindowClass(const tWindowClass& windowClass) noexcept
{
    if (windowClass.mName == nullptr || windowClass.mName[0] == 0)
    {
        return false;
    }
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    if (fFindClass(state, windowClass.mName) != nullptr)
    {
        return false;
    }
    tClassRecord record{windowClass.mName, windowClass.mMenuName != nullptr ? windowClass.mMenuName : "",
                        windowClass};
    record.mClass.mName = nullptr;
    record.mClass.mMenuName = nullptr;
    state.mClasses.push_back(std::move(record));
    return true;
}

bool fUnregisterWindowClass(const char* name) noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    for (const tNativeWindow* window : state.mWindows)
    {
        if (window->mClassName == name)
        {
            return false;
        }
    }
    const auto found = std::find_if(state.mClasses.begin(), state.mClasses.end(),
                                    [&](const tClassRecord& record) { return record.mName == name; });
    if (found == state.mClasses.end())
    {
        return false;
    }
    state.mClasses.erase(found);
    return true;
}

tWindow fCreateWindow(const char* className, const char* title, std::uint32_t style,
                      std::uint32_t exStyle) noexcept
{
    if (gCreateFailures.fTake())
    {
        return nullptr;
    }
    tWindows& state = fState();
    auto* window = new (std::nothrow) tNativeWindow;
    if (window == nullptr)
    {
        return nullptr;
    }
    {
        std::lock_guard lock(state.mLock);
        const tClassRecord* record = className != nullptr ? fFindClass(state, className) : nullptr;
        if (record == nullptr)
        {
            delete window;
            return nullptr;
        }
        window->mClassName = className;
        window->mTitle = title != nullptr ? title : "";
        window->mProcedure = record->mClass.mProcedure;
        window->mStyle = style & ~cWsVisible;
        window->mExStyle = exStyle;
        window->mInstance = record->mClass.mInstance;
    }
    if (gBackend != nullptr && !gBackend->mCreate(*window))
    {
        delete window;
        return nullptr;
    }
    std::lock_guard lock(state.mLock);
    state.mWindows.push_back(window);
    return window;
}

void fInjectWindowCreateFailures(std::uint32_t count) noexcept
{
    gCreateFailures.fSet(count);
}

void fDestroyWindow(tWindow window) noexcept
{
    tWindows& state = fState();
    {
        std::lock_guard lock(state.mLock);
        const auto found = std::find(state.mWindows.begin(), state.mWindows.end(), window);
        if (found == state.mWindows.end())
        {
            return;
        }
        state.mWindows.erase(found);
    }
    tWindow focused = window;
    gForeground.compare_exchange_strong(focused, nullptr);
    if (gBackend != nullptr)
    {
        gBackend->mDestroy(*window);
    }
    // Messages still queued for it are dropped when they come up.
    delete window;
}

tWindow fMainWindow() noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    return state.mWindows.empty() ? nullptr : state.mWindows.front();
}

void* fRealWindowHandle(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mReal : nullptr;
}

std::uint32_t fExposures(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mExposures : 0;
}

void fSetWindowText(tWindow window, const char* title) noexcept
{
    if (!fIsWindow(window))
    {
        return;
    }
    window->mTitle = title != nullptr ? title : "";
    if (gBackend != nullptr)
    {
        gBackend->mSetTitle(*window);
    }
}

std::string fWindowText(tWindow window)
{
    return fIsWindow(window) ? window->mTitle : std::string();
}

bool fIsWindow(tWindow window) noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    return window != nullptr &&
           std::find(state.mWindows.begin(), state.mWindows.end(), window) != state.mWindows.end();
}

tWindowProcedure fWindowProcedure(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mProcedure : nullptr;
}

tWindowProcedure fSetWindowProcedure(tWindow window, tWindowProcedure procedure) noexcept
{
    if (!fIsWindow(window))
    {
        return nullptr;
    }
    const tWindowProcedure previous = window->mProcedure;
    window->mProcedure = procedure;
    return previous;
}

std::uint32_t fWindowStyle(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mStyle | (window->mVisible ? cWsVisible : 0) : 0;
}

std::uint32_t fWindowExStyle(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mExStyle : 0;
}

void* fWindowInstance(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mInstance : nullptr;
}

std::string fWindowClassName(tWindow window)
{
    return fIsWindow(window) ? window->mClassName : std::string();
}

bool fWindowClassHasMenu(tWindow window) noexcept
{
    return fIsWindow(window) && fHasMenu(*window);
}

void fAdjustWindowRect(tRect& rect, std::uint32_t style, bool hasMenu, std::uint32_t) noexcept
{
    const tRect frame = fFrameFor(style, hasMenu);
    rect.mLeft -= frame.mLeft;
    rect.mTop -= frame.mTop;
    rect.mRight += frame.mRight;
    rect.mBottom += frame.mBottom;
}

void fMoveWindow(tWindow window, std::int32_t x, std::int32_t y, std::int32_t width,
                 std::int32_t height) noexcept
{
    if (!fIsWindow(window))
    {
        return;
    }
    const tRect before = fClientRectOf(*window);
    window->mRect = {x, y, x + width, y + height};
    if (gBackend != nullptr)
    {
        gBackend->mMove(*window);
    }
    const tRect after = fClientRectOf(*window);
    if (after.mRight != before.mRight || after.mBottom != before.mBottom)
    {
        fSendMessage(window, cWmSize, window->mMaximised ? cSizeMaximized : cSizeRestored,
                     fSizeParameter(after.mRight, after.mBottom));
    }
}

void fSetClientSize(tWindow window, std::int32_t clientWidth, std::int32_t clientHeight) noexcept
{
    if (!fIsWindow(window))
    {
        return;
    }
    const tRect frame = fFrameFor(window->mStyle, fHasMenu(*window));
    const std::int32_t width = clientWidth + frame.mLeft + frame.mRight;
    const std::int32_t height = clientHeight + frame.mTop + frame.mBottom;
    if (window->mReal == nullptr)
    {
        fMoveWindow(window, window->mRect.mLeft, window->mRect.mTop, width, height);
        return;
    }
    // The window keeps the size the back end gave it (kept on its display); the window system
    // answers with a size event once it has granted it, which a window manager may change.
    window->mRect.mRight = window->mRect.mLeft + width;
    window->mRect.mBottom = window->mRect.mTop + height;
    gBackend->mMove(*window);
}

void fSetWindowFullScreen(tWindow window, bool fullScreen) noexcept
{
    if (fIsWindow(window) && window->mReal != nullptr)
    {
        gBackend->mSetFullScreen(*window, fullScreen);
    }
}

void fOnRealMove(tNativeWindow& window, std::int32_t clientX, std::int32_t clientY) noexcept
{
    const tRect frame = fFrameFor(window.mStyle, fHasMenu(window));
    const std::int32_t width = window.mRect.fWidth();
    const std::int32_t height = window.mRect.fHeight();
    window.mRect.mLeft = clientX - frame.mLeft;
    window.mRect.mTop = clientY - frame.mTop;
    window.mRect.mRight = window.mRect.mLeft + width;
    window.mRect.mBottom = window.mRect.mTop + height;
}

void fOnRealResize(tNativeWindow& window, std::int32_t clientWidth, std::int32_t clientHeight) noexcept
{
    const tRect frame = fFrameFor(window.mStyle, fHasMenu(window));
    window.mRect.mRight = window.mRect.mLeft + clientWidth + frame.mLeft + frame.mRight;
    window.mRect.mBottom = window.mRect.mTop + clientHeight + frame.mTop + frame.mBottom;
    fPostMessage(&window, cWmSize, window.mMaximised ? cSizeMaximized : cSizeRestored,
                 fSizeParameter(clientWidth, clientHeight));
}

tRect fWindowRect(tWindow window) noexcept
{
    return fIsWindow(window) ? window->mRect : tRect{};
}

tRect fClientRect(tWindow window) noexcept
{
    return fIsWindow(window) ? fClientRectOf(*window) : tRect{};
}

void fClientToScreen(tWindow window, std::int32_t& x, std::int32_t& y) noexcept
{
    if (!fIsWindow(window))
    {
        return;
    }
    const tRect frame = fFrameFor(window->mStyle, fHasMenu(*window));
    x += window->mRect.mLeft + frame.mLeft;
    y += window->mRect.mTop + frame.mTop;
}

void fShowWindow(tWindow window, bool visible, bool maximised) noexcept
{
    if (!fIsWindow(window))
    {
        return;
    }
    window->mVisible = visible;
    window->mMaximised = visible && maximised;
    if (gBackend != nullptr)
    {
        gBackend->mShow(*window);
    }
    if (window->mMaximised)
    {
        const tRect area = fWorkArea();
        fMoveWindow(window, area.mLeft, area.mTop, area.fWidth(), area.fHeight());
    }
}

bool fIsWindowVisible(tWindow window) noexcept
{
    return fIsWindow(window) && window->mVisible;
}

void fFullScreenClientSize(std::int32_t& width, std::int32_t& height) noexcept
{
    const tRect area = fWorkArea();
    width = area.fWidth();
    height = area.fHeight();
}

tRect fWorkArea() noexcept
{
    std::int32_t width = 0, height = 0;
    tRect area;
    if (gBackend != nullptr)
    {
        gBackend->mDisplay(width, height, area);
        return area;
    }
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    return {0, 0, state.mDisplay.mWidth, state.mDisplay.mHeight - state.mDisplay.mTaskBar};
}

void fPrimaryScreenSize(std::int32_t& width, std::int32_t& height) noexcept
{
    width = 0;
    height = 0;
    if (gBackend != nullptr)
    {
        tRect area;
        gBackend->mDisplay(width, height, area);
        return;
    }
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    width = state.mDisplay.mWidth;
    height = state.mDisplay.mHeight;
}

void fSetHeadlessDisplay(std::int32_t width, std::int32_t height, std::int32_t taskBarHeight) noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    state.mDisplay = {width, height, taskBarHeight};
}

bool fIsPointOnMonitor(std::int32_t x, std::int32_t y) noexcept
{
    std::int32_t width = 0, height = 0;
    if (gBackend != nullptr)
    {
        tRect area;
        gBackend->mDisplay(width, height, area);
    }
    else
    {
        tWindows& state = fState();
        std::lock_guard lock(state.mLock);
        width = state.mDisplay.mWidth;
        height = state.mDisplay.mHeight;
    }
    return x >= 0 && y >= 0 && x < width && y < height;
}

bool fPostMessage(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam) noexcept
{
    tQueue.push_back({window, message, wParam, lParam});
    return true;
}

void fPostQuitMessage(std::int32_t exitCode) noexcept
{
    fPostMessage(nullptr, cWmQuit, static_cast<tWParam>(exitCode), 0);
}

void Test::fSetBlockedFrameGrace(std::chrono::milliseconds grace) noexcept
{
    gBlockedGraceUs.store(std::chrono::microseconds(grace).count(), std::memory_order_relaxed);
}

void Test::fUseHeadlessWindows() noexcept
{
    gBackend = nullptr;
}

void fSetHeadlessCloseAfterFrames(std::uint32_t frames) noexcept
{
    gCloseFramesRead = true;
    gCloseFramesLeft = frames;
}

void fCloseOnTerminationSignals() noexcept
{
    static std::once_flag sWatchdog;
    std::call_once(sWatchdog,
                   []
                   {
                       sem_init(&gSignalWake, 0, 0);
                       // The watchdog blocks the signals: their handler runs on the program's
                       // own threads, never on the one that waits for it.
                       sigset_t signals, previous;
                       sigemptyset(&signals);
                       sigaddset(&signals, SIGINT);
                       sigaddset(&signals, SIGTERM);
                       pthread_sigmask(SIG_BLOCK, &signals, &previous);
                       std::thread(&fWatchTerminationSignals).detach();
                       pthread_sigmask(SIG_SETMASK, &previous, nullptr);
                   });
    struct sigaction action = {};
    action.sa_handler = &fOnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A parent may have started the program with them blocked; the handler is to see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void fPostCloseOfMainWindow() noexcept
{
    if (const tWindow main = fMainWindow())
    {
        fPostMessage(main, cWmClose, 0, 0);
    }
    else
    {
        fPostQuitMessage(0);
    }
}

bool fPeekMessage(tMessage& message) noexcept
{
    if (gQueueDrained)
    {
        fOnFrameBegins();
    }
    if (gBackend != nullptr)
    {
        gBackend->mPump(gQueueDrained);
    }
    gQueueDrained = false;
    gPumpStarted.store(true, std::memory_order_release);
    if (gCloseSignalled != 0)
    {
        gCloseSignalled = 0;
        gCloseTaken.store(true, std::memory_order_release);
        fPostCloseOfMainWindow();
    }
    if (tQueue.empty())
    {
        // The pump drained the queue: one frame has passed.
        fReadCloseFrames();
        if (gCloseFramesLeft != 0 && --gCloseFramesLeft == 0)
        {
            fPostCloseOfMainWindow();
        }
    }
    if (tQueue.empty())
    {
        gQueueDrained = true;
        return false;
    }
    message = tQueue.front();
    tQueue.pop_front();
    return true;
}

void fTranslateMessage(const tMessage&) noexcept
{
    // Characters are queued as they are typed; there is nothing to translate.
}

tLResult fDispatchMessage(const tMessage& message) noexcept
{
    return fSendMessage(message.mWindow, message.mMessage, message.mWParam, message.mLParam);
}

tLResult fSendMessage(tWindow window, std::uint32_t message, tWParam wParam, tLParam lParam) noexcept
{
    const tWindowProcedure procedure = fWindowProcedure(window);
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

tLResult fDefWindowProc(tWindow window, std::uint32_t message, tWParam, tLParam) noexcept
{
    if (message == cWmClose)
    {
        fDestroyWindow(window);
    }
    return 0;
}

tWindow fForegroundWindow() noexcept
{
    return gForeground.load();
}

void fSetForegroundWindow(tWindow window) noexcept
{
    gForeground = window;
}

std::uint16_t fAsyncKeyState(std::uint32_t virtualKey) noexcept
{
    return virtualKey < 256 && gKeys[virtualKey].load(std::memory_order_relaxed) != 0 ? 0x8000 : 0;
}

void fSetKeyDown(std::uint32_t virtualKey, bool down) noexcept
{
    if (virtualKey < 256)
    {
        gKeys[virtualKey].store(down ? 1 : 0, std::memory_order_relaxed);
    }
}

bool fRegisterTouchWindow(tWindow window) noexcept
{
    if (!fIsWindow(window))
    {
        return false;
    }
    window->mTouch = true;
    return true;
}

bool fIsTouchWindow(tWindow window) noexcept
{
    return fIsWindow(window) && window->mTouch;
}

bool fPostTouchInput(tWindow window, const tTouchInput* inputs, std::uint32_t count) noexcept
{
    if (count == 0 || count > 0xFFFF)
    {
        return false;
    }
    tWindows& state = fState();
    tLParam handle = 0;
    {
        std::lock_guard lock(state.mLock);
        handle = state.mNextTouchHandle++;
        state.mTouchInputs[handle].assign(inputs, inputs + count);
    }
    return fPostMessage(window, cWmTouch, count, handle);
}

bool fGetTouchInputInfo(tLParam handle, std::uint32_t count, tTouchInput* inputs) noexcept
{
    if (gTouchReadFailures.fTake())
    {
        return false;
    }
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    const auto found = state.mTouchInputs.find(handle);
    if (found == state.mTouchInputs.end() || count > found->second.size())
    {
        return false;
    }
    std::copy_n(found->second.begin(), count, inputs);
    return true;
}

void fCloseTouchInputHandle(tLParam handle) noexcept
{
    tWindows& state = fState();
    std::lock_guard lock(state.mLock);
    state.mTouchInputs.erase(handle);
}

void fInjectTouchReadFailures(std::uint32_t count) noexcept
{
    gTouchReadFailures.fSet(count);
}

bool fUseRealWindows(std::string* why) noexcept
{
    std::string found = "the program was built without SDL2";
#ifdef GAV_WITH_SDL2
    gBackend = fSdlBackend(found);
#endif
    if (why != nullptr)
    {
        *why = std::move(found);
    }
    return gBackend != nullptr;
}

bool fRealWindowsInUse() noexcept
{
    return gBackend != nullptr;
}
} // namespace Platform
