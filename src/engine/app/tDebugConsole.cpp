#include "engine/app/tDebugConsole.hpp"

#include "engine/base/debug/Log.hpp"
#include "platform/console/Console.hpp"

#include <atomic>
#include <cstring>

namespace Ekr
{
namespace
{
std::atomic<tDebugConsole*> gConsole{nullptr};

constexpr u16 cFirstTextAttribute = 0x8E;
constexpr char cWarningPrefix[] = "!WARNING!";

struct tPrefix
{
    const char* mText;
    u16 mAttribute;
};

// Tried in this order; the first match wins.
constexpr tPrefix cPrefixes[] = {
    {"@ ", 0x84}, {">> ", 0x80}, {"-> ", 0x8A}, {"Output from file", 0x89}, {cWarningPrefix, 0x8C},
};
} // namespace

tDebugConsole::tDebugConsole() noexcept
{
    gConsole = this;
}

tDebugConsole::~tDebugConsole()
{
    if (fIsOpen())
    {
        fClose(false);
    }
    tDebugConsole* self = this;
    gConsole.compare_exchange_strong(self, nullptr);
}

bool tDebugConsole::fAcceptLine(const char*)
{
    return true;
}

u16 tDebugConsole::fOpen(const char* firstText, u32 flags)
{
    mExistingConsole = static_cast<u16>(flags & 0xFFFF);
    if (mExistingConsole == 0)
    {
        Platform::fAllocConsole();
    }
    mConsoleOutput = 1;
    fAddLogOutput(&fOnLog);
    mAttribute = cFirstTextAttribute;
    fPrint(firstText != nullptr ? firstText : "");
    mAttribute = cDefaultAttribute;
    return cDefaultAttribute;
}

void tDebugConsole::fClose(bool pause)
{
    mAttribute = cDefaultAttribute;
    if (pause)
    {
        Platform::fConsolePause();
    }
    if (mExistingConsole == 0)
    {
        Platform::fFreeConsole();
    }
    fRemoveLogOutput(&fOnLog);
    mConsoleOutput = 0;
}

void tDebugConsole::fPrint(const char* text)
{
    if (mConsoleOutput == 0 || text == nullptr)
    {
        return;
    }
    for (const tPrefix& prefix : cPrefixes)
    {
        const std::size_t length = std::strlen(prefix.mText);
        if (std::strncmp(text, prefix.mText, length) != 0)
        {
            continue;
        }
        Platform::fConsoleWrite(prefix.mText, prefix.mAttribute);
        text += length;
        if (prefix.mText == cWarningPrefix)
        {
            ++mWarningCount;
            if (mKeepWarnings != 0)
            {
                fAddWarning(text);
            }
        }
        break;
    }
    Platform::fConsoleWrite(text, mAttribute);
}

void tDebugConsole::fAddWarning(const char* text)
{
    for (const std::string& warning : mWarnings)
    {
        if (warning == text)
        {
            return;
        }
    }
    mWarnings.fPushBack(text);
}

void tDebugConsole::fOnLog(const char* text)
{
    tDebugConsole* console = gConsole.load();
    if (console != nullptr && console->fAcceptLine(text))
    {
        console->fPrint(text);
    }
}
} // namespace Ekr
