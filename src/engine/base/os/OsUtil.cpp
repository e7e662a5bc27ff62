/*
 * Wraps the platform layer in functions that take plain C strings and report failure by their
 * result. Environment variables take one of two roads: fEnvironmentKeyPath names a registry key
 * for the machine, user and Perforce kinds, and its null answer sends other kinds to the process's
 * own environment. Registry values are all written as text through fRegWriteString and read
 * through fRegReadString, numbers included. The scoped class at the end builds on the working
 * directory functions.
 */
#include "engine/base/os/OsUtil.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/kernel/ProgramFolder.hpp"
#include "platform/kernel/SystemError.hpp"
#include "platform/process/Process.hpp"
#include "platform/shell/Shell.hpp"
#include "platform/window/Cursor.hpp"
#include "platform/window/Tooltip.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr::OsUtil
{
namespace
{
// The registry refuses to hand over values beyond this size.
constexpr u32 cMaxReadValueBytes = 0xFFFFF;
// What the process kind of the environment can hold.
constexpr std::size_t cMaxProcessVariableLength = 254;
constexpr std::size_t cMaxTooltipLength = 255;
constexpr std::size_t cMaxContentPathLength = 259;

// "%TEMP%" and "5% or 6%" both count, "100%" does not: the second search starts one past the first
// sign.
bool fHasVariableReference(const std::string& text) noexcept
{
    const std::size_t first = text.find('%');
    return first != std::string::npos && text.find('%', first + 1) != std::string::npos;
}

// Joins parent and sub-key with one backslash, so "Software" and "Tools" open "Software\Tools"; a
// null or empty parent puts the sub-key directly under the root. A null sub-key gives no key, even
// when a parent is named.
tRegKey fRootKey(Platform::eRegistryRoot root, const char* subKey, const char* parentSubKey)
{
    if (subKey == nullptr)
    {
        return nullptr;
    }
    std::string path;
    if (parentSubKey != nullptr && parentSubKey[0] != 0)
    {
        path = parentSubKey;
        path += '\\';
    }
    path += subKey;
    return Platform::fRegOpenKey(root, path, true);
}

const char* fEnvironmentKeyPath(u32 kind) noexcept
{
    switch (kind)
    {
        case ENVIRONMENT_SYSTEM:
            return "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
        case ENVIRONMENT_USER:
            return "Environment";
        case ENVIRONMENT_PERFORCE:
            return "Software\\Perforce\\Environment";
        default:
            return nullptr;
    }
}

// Call it only for kinds that have a key path: any kind but the machine's answers the current user
// here, the process kind too.
Platform::eRegistryRoot fEnvironmentRoot(u32 kind) noexcept
{
    return kind == ENVIRONMENT_SYSTEM ? Platform::eRegistryRoot::cLocalMachine
                                      : Platform::eRegistryRoot::cCurrentUser;
}
} // namespace

bool fOpenUrl(const char* url)
{
    if (url == nullptr)
    {
        return false;
    }
    // Any other scheme would make the desktop run or show whatever the text names.
    if (!StringUtil::fStartsWithNoCase(url, "http:") && !StringUtil::fStartsWithNoCase(url, "https:"))
    {
        // The format cuts the refused text to 200 characters, which bounds the log line.
        fLogRaw(LOG_GROUP_NONE,
                "WARNING: OsUtil.OpenUrl opens only http: and https: addresses, not \"%.200s\"\n", url);
        return false;
    }
    return Platform::fShellOpen(url);
}

bool fOpenInExplorer(const tFilePathPtr& path)
{
    std::string host;
    if (path.fEmpty() || !Platform::fTranslatePath(path.fView(), host))
    {
        return false;
    }
    const std::size_t slash = host.find_last_of('/');
    // Keeps at least one character so that a file in the root still has a folder: "/a.txt" has its
    // slash at 0 and gives "/", while "/data/a.txt" gives "/data".
    const std::string folder =
        slash == std::string::npos ? std::string(".") : host.substr(0, std::max<std::size_t>(slash, 1));
    return Platform::fShellOpen(folder);
}

tRegKey fRegOpenOrCreateKey(tRegKey parent, const char* subKey)
{
    return parent != nullptr && subKey != nullptr ? Platform::fRegOpenKey(parent, subKey, true) : nullptr;
}

tRegKey fRegLocalMachineKey(const char* subKey, const char* parentSubKey)
{
    return fRootKey(Platform::eRegistryRoot::cLocalMachine, subKey, parentSubKey);
}

tRegKey fRegCurrentUserKey(const char* subKey, const char* parentSubKey)
{
    return fRootKey(Platform::eRegistryRoot::cCurrentUser, subKey, parentSubKey);
}

void fRegCloseKey(tRegKey key) noexcept
{
    Platform::fRegCloseKey(key);
}

bool fRegWriteString(tRegKey key, const std::string& text, const char* valueName)
{
    const u32 type = fHasVariableReference(text) ? Platform::cRegExpandString : Platform::cRegString;
    // The size counts the terminating zero, so "abc" is stored as 4 bytes.
    return key != nullptr && Platform::fRegSetValue(key, valueName != nullptr ? valueName : "", type,
                                                    text.c_str(), static_cast<u32>(text.size() + 1));
}

bool fRegWriteText(tRegKey key, const char* text, const char* valueName)
{
    // Null becomes an empty text, which is how setting a registry variable to null empties it
    // instead of removing it.
    return fRegWriteString(key, text != nullptr ? text : "", valueName);
}

bool fRegWriteUnsigned(tRegKey key, u32 value, const char* valueName)
{
    return fRegWriteString(key, std::to_string(value), valueName);
}

bool fRegReadString(tRegKey key, std::string& text, const char* valueName)
{
    text.clear();
    if (key == nullptr)
    {
        return false;
    }
    const char* name = valueName != nullptr ? valueName : "";
    char buffer[512] = {};
    u32 type = Platform::cRegNone;
    // The last byte is held back, so up to 511 bytes fit here and a longer value takes the second
    // query.
    u32 size = sizeof buffer - 1;
    Platform::eRegQuery answer = Platform::fRegQueryValue(key, name, type, buffer, size);
    if (answer == Platform::eRegQuery::cOk)
    {
        text.assign(buffer, size);
    }
    else
    {
        // Too small for the first buffer: asked again with the size the value has.
        if (answer != Platform::eRegQuery::cMoreData || size > cMaxReadValueBytes)
        {
            return false;
        }
        text.resize(size);
        answer = Platform::fRegQueryValue(key, name, type, text.data(), size);
        if (answer != Platform::eRegQuery::cOk)
        {
            text.clear();
            return false;
        }
        // The value may have become shorter between the two queries; the size from the second one
        // counts. Had it grown instead, that query would not answer cOk and the read would fail.
        text.resize(size);
    }
    if (type == Platform::cRegString || type == Platform::cRegExpandString)
    {
        // Cuts at the first zero, so the stored terminator goes: 4 bytes of "abc" become 3. A
        // value stored without one is kept whole, because c_str() supplies the zero.
        text.resize(std::strlen(text.c_str()));
    }
    else if (type == Platform::cRegMultiString)
    {
        // Only zeros at the end go: "a", 0, "b", 0, 0 shrinks from 5 bytes to 3, and the zero
        // between the parts stays.
        while (!text.empty() && text.back() == 0)
        {
            text.pop_back();
        }
    }
    else
    {
        // The type is judged after the bytes were read, so they have to be dropped again here.
        text.clear();
        return false;
    }
    return true;
}

bool fRegReadUnsigned(tRegKey key, u32& value, const char* valueName)
{
    value = 0;
    std::string text;
    if (!fRegReadString(key, text, valueName))
    {
        return false;
    }
    u64 number = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
        {
            // Stops at the first other character and still succeeds: "12ab" gives 12, while "-5"
            // and an empty text give 0.
            break;
        }
        // Capping at every digit keeps the product within 64 bits however long the text is, and
        // makes "4294967296" read as 4294967295 rather than wrap to 0.
        number = std::min<u64>(number * 10 + static_cast<u64>(c - '0'), 0xFFFFFFFFu);
    }
    value = static_cast<u32>(number);
    return true;
}

bool fGetEnvironmentVariable(const char* name, std::string& value, u32 kind)
{
    value.clear();
    if (name == nullptr)
    {
        return false;
    }
    if (const char* keyPath = fEnvironmentKeyPath(kind))
    {
        // Reading makes no key: a missing one holds no variable.
        const tRegKey key = Platform::fRegOpenKey(fEnvironmentRoot(kind), keyPath, false);
        // The variable's name serves as the value name in the key. A missing key comes back null,
        // which fRegReadString turns into false.
        const bool found = fRegReadString(key, value, name);
        OsUtil::fRegCloseKey(key);
        return found;
    }
    std::string found;
    // Read into a local first, so that a value of 255 characters or more fails with the caller's
    // text still empty.
    if (!Platform::fEnvironmentVariable(name, found) || found.size() > cMaxProcessVariableLength)
    {
        return false;
    }
    value = std::move(found);
    return true;
}

bool fSetEnvironmentVariable(const char* name, const char* value, u32 kind)
{
    if (name == nullptr)
    {
        return false;
    }
    const char* keyPath = fEnvironmentKeyPath(kind);
    if (keyPath == nullptr)
    {
        return Platform::fSetEnvironmentVariable(name, value);
    }
    const tRegKey key = Platform::fRegOpenKey(fEnvironmentRoot(kind), keyPath, true);
    const bool written = fRegWriteText(key, value, name);
    OsUtil::fRegCloseKey(key);
    if (kind != ENVIRONMENT_PERFORCE)
    {
        fBroadcastEnvironmentChange();
    }
    // The result speaks for the write alone, not for the broadcast.
    return written;
}

void fBroadcastEnvironmentChange()
{
    Platform::fBroadcastSettingChange("Environment");
}

std::string fProcessName(u32 processId)
{
    std::string name;
    // The range is tested before the cast, so an id of 0x80000000 or more never reaches the
    // platform call.
    if (processId > 0x7FFFFFFFu ||
        !Platform::fProcessName(static_cast<Platform::tProcessId>(processId), name))
    {
        return "<unknown>";
    }
    return name;
}

bool fIsProcessRunning(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    std::string found;
    for (const Platform::tProcessId id : Platform::fProcessIds())
    {
        // Id 0 and processes whose name cannot be read are passed over, and the search goes on.
        // The whole name has to match: "game" does not find "game.exe".
        if (id != 0 && Platform::fProcessName(id, found) &&
            StringUtil::fCompareNoCase(found.c_str(), name) == 0)
        {
            return true;
        }
    }
    return false;
}

bool fIsPointOnMonitor(s32 x, s32 y) noexcept
{
    return Platform::fIsPointOnMonitor(x, y);
}

Platform::tRect fWorkArea() noexcept
{
    return Platform::fWorkArea();
}

s32 fFullScreenWidth() noexcept
{
    s32 width = 0, height = 0;
    Platform::fFullScreenClientSize(width, height);
    return width;
}

s32 fFullScreenHeight() noexcept
{
    s32 width = 0, height = 0;
    Platform::fFullScreenClientSize(width, height);
    return height;
}

Platform::tLResult fShowTooltip(void* instance, Platform::tWindow window, const char* text, bool atCursor)
{
    (void)instance;
    const Platform::tRect client = Platform::fClientRect(window);
    Platform::tRect area = client;
    if (atCursor)
    {
        s32 x = 0, y = 0;
        Platform::fGetCursorPos(x, y);
        // The cursor comes in screen coordinates, while the tooltip area is measured from the
        // window's client corner.
        Platform::fScreenToClient(window, x, y);
        // Two pixels to each side, clipped to the client area: a cursor at (100, 50) gives 98 to
        // 102 and 48 to 52, one at (1, 1) starts at 0 and ends at 3.
        area.mLeft = std::max(x - 2, 0);
        area.mTop = std::max(y - 2, 0);
        area.mRight = std::min(x + 2, client.mRight);
        area.mBottom = std::min(y + 2, client.mBottom);
    }
    const std::string_view shown = text != nullptr ? std::string_view(text) : std::string_view();
    return Platform::fAddTooltip(window, area, shown.substr(0, cMaxTooltipLength));
}

std::string fExecutablePath()
{
    return Platform::fProgramPath();
}

std::string fCurrentDirectory()
{
    return Platform::fWorkingDirectory();
}

bool fSetCurrentDirectory(const char* path)
{
    return path != nullptr && Platform::fSetWorkingDirectory(path);
}

tFilePathPtr fLocalAppDataContentPath(const char* folder, const char* subFolder)
{
    std::string text = Platform::cLocalAppDataPath;
    text += '\\';
    text += folder != nullptr ? folder : "";
    text += '\\';
    text += subFolder != nullptr ? subFolder : "";
    text += "\\Content\\";
    // The limit covers the drive prefix and the ending too, so with long folder names it is
    // "\Content\" that is cut off first.
    text.resize(std::min(text.size(), cMaxContentPathLength));
    return tFilePathPtr(text);
}

const char* fSystemErrorText(u32 code) noexcept
{
    // Copy the text before asking for another: two calls within one print statement share this
    // buffer and would show the same text.
    thread_local char text[256];
    Platform::fSystemErrorText(static_cast<int>(code), text, sizeof text);
    return text;
}
} // namespace Ekr::OsUtil

namespace Ekr
{
// The old directory is read in the initialiser, before the body changes it. With a null path
// nothing changes, and the destructor sets the same directory again.
tScopedCurrentDirectory::tScopedCurrentDirectory(const char* path) : mPrevious(OsUtil::fCurrentDirectory())
{
    OsUtil::fSetCurrentDirectory(path);
}

tScopedCurrentDirectory::~tScopedCurrentDirectory()
{
    // An empty text means there is no directory to go back to, so the current one stays. The
    // working directory belongs to the whole process, so these objects must end in the reverse
    // order of their making.
    if (!mPrevious.empty())
    {
        OsUtil::fSetCurrentDirectory(mPrevious.c_str());
    }
}
} // namespace Ekr
