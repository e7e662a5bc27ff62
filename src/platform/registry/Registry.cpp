#include "platform/registry/Registry.hpp"

#include "platform/file/FileSystem.hpp"
#include "platform/kernel/Environment.hpp"
#include "platform/kernel/Recording.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
class tRegistryKey
{
public:
    eRegistryRoot mRoot;
    // Normalised, in the case it was opened with.
    std::string mPath;
};

namespace
{
constexpr char cRegMagic[8] = {'G', 'A', 'V', 'R', 'E', 'G', '\0', '\1'};
// A store file larger than this is not read.
constexpr std::size_t cRegMaxFileBytes = std::size_t(256) << 20;
constexpr std::size_t cRegMaxPartLength = 255;

struct tRegValue
{
    std::string mName;
    std::uint32_t mType = cRegNone;
    std::string mData;
};

struct tRegKeyEntry
{
    std::string mPath;
    // By lower-case name.
    std::map<std::string, tRegValue> mValues;
};

// By lower-case path.
using tRegKeys = std::map<std::string, tRegKeyEntry>;

struct tRegFileIdentity
{
    bool mExists = false;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    off_t mSize = 0;
    timespec mChanged{};

    bool operator==(const tRegFileIdentity& other) const noexcept
    {
        return mExists == other.mExists && mDevice == other.mDevice && mInode == other.mInode &&
               mSize == other.mSize && mChanged.tv_sec == other.mChanged.tv_sec &&
               mChanged.tv_nsec == other.mChanged.tv_nsec;
    }
};

struct tRegRoot
{
    tRegKeys mKeys;
    bool mRead = false;
    // The file as it was when last read or written.
    tRegFileIdentity mIdentity;
    // The file on disk is not a store: it is put aside before the next write.
    bool mCorrupt = false;
};

struct tRegStore
{
    std::mutex mLock;
    std::string mFolder;
    tRegRoot mRoots[2];
};

tRecording<std::string>& fSettingChangeRecording()
{
    static auto* changes = new tRecording<std::string>; // lives as long as the process
    return *changes;
}

tRegStore& fRegStore()
{
    // Never destroyed: exit-time code may still read settings.
    static tRegStore* store = new tRegStore;
    return *store;
}

std::string fRegLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// A key path checked part by part; false for an empty part, a zero byte or a length beyond
// the limits.
bool fRegCheckPath(std::string_view path) noexcept
{
    if (path.size() > cRegMaxPathLength || path.find('\0') != std::string_view::npos)
    {
        return false;
    }
    std::size_t start = 0;
    while (!path.empty())
    {
        const std::size_t end = path.find('\\', start);
        const std::size_t length = (end == std::string_view::npos ? path.size() : end) - start;
        if (length == 0 || length > cRegMaxPartLength)
        {
            return false;
        }
        if (end == std::string_view::npos)
        {
            break;
        }
        start = end + 1;
    }
    return true;
}

std::string fRegJoin(std::string_view parent, std::string_view path)
{
    if (parent.empty())
    {
        return std::string(path);
    }
    if (path.empty())
    {
        return std::string(parent);
    }
    std::string joined(parent);
    joined += '\\';
    joined += path;
    return joined;
}

std::string fRegFolderLocked(const tRegStore& store)
{
    if (!store.mFolder.empty())
    {
        return store.mFolder;
    }
    if (std::string folder; Platform::Development::fRegistryFolder(folder))
    {
        return folder;
    }
    return fUserDataFolder() + "/gavrolt/registry";
}

std::string fRegFile(const tRegStore& store, eRegistryRoot root)
{
    return fRegFolderLocked(store) +
           (root == eRegistryRoot::cLocalMachine ? "/machine.store" : "/user.store");
}

tRegFileIdentity fRegIdentity(const std::string& file) noexcept
{
    tRegFileIdentity identity;
    struct stat status;
    if (::stat(file.c_str(), &status) == 0)
    {
        identity.mExists = true;
        identity.mDevice = status.st_dev;
        identity.mInode = status.st_ino;
        identity.mSize = status.st_size;
        identity.mChanged = status.st_mtim;
    }
    return identity;
}

// Reads the whole file; false when it cannot be read or is too large.
bool fRegReadFile(const std::string& file, std::string& bytes)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > cRegMaxFileBytes)
        {
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok;
}

class tRegReader
{
public:
    explicit tRegReader(std::string_view bytes) noexcept : mBytes(bytes) {}

    bool fU32(std::uint32_t& value) noexcept
    {
        if (mBytes.size() - mAt < 4)
        {
            return false;
        }
        value = 0;
        for (int i = 3; i >= 0; --i)
        {
            value = (value << 8) | static_cast<std::uint8_t>(mBytes[mAt + static_cast<std::size_t>(i)]);
        }
        mAt += 4;
        return true;
    }
    bool fText(std::string& text, std::uint32_t limit)
    {
        std::uint32_t length = 0;
        if (!fU32(length) || length > limit || length > mBytes.size() - mAt)
        {
            return false;
        }
        text.assign(mBytes.substr(mAt, length));
        mAt += length;
        return true;
    }
    bool fSkip(std::string_view expected) noexcept
    {
        if (mBytes.substr(mAt, expected.size()) != expected)
        {
            return false;
        }
        mAt += expected.size();
        return true;
    }
    std::size_t fLeft() const noexcept { return mBytes.size() - mAt; }

private:
    std::string_view mBytes;
    std::size_t mAt = 0;
};

// The keys of a store file; false (and nothing) when the bytes are not one.
bool fRegParse(std::string_view bytes, tRegKeys& keys)
{
    keys.clear();
    tRegReader reader(bytes);
    std::uint32_t keyCount = 0;
    // Every key takes at least eight bytes, every value twelve: counts beyond what is left lie.
    if (!reader.fSkip(std::string_view(cRegMagic, sizeof cRegMagic)) || !reader.fU32(keyCount) ||
        keyCount > reader.fLeft() / 8)
    {
        return false;
    }
    for (std::uint32_t k = 0; k < keyCount; ++k)
    {
        tRegKeyEntry key;
        std::uint32_t valueCount = 0;
        if (!reader.fText(key.mPath, cRegMaxPathLength) || !fRegCheckPath(key.mPath) ||
            !reader.fU32(valueCount) || valueCount > reader.fLeft() / 12)
        {
            return false;
        }
        for (std::uint32_t v = 0; v < valueCount; ++v)
        {
            tRegValue value;
            if (!reader.fText(value.mName, cRegMaxNameLength) || !reader.fU32(value.mType) ||
                !reader.fText(value.mData, cRegMaxValueBytes) ||
                !key.mValues.emplace(fRegLower(value.mName), std::move(value)).second)
            {
                return false;
            }
        }
        if (!keys.emplace(fRegLower(key.mPath), std::move(key)).second)
        {
            return false;
        }
    }
    return reader.fLeft() == 0;
}

void fRegPutU32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void fRegPutText(std::string& bytes, std::string_view text)
{
    fRegPutU32(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
}

std::string fRegSerialise(const tRegKeys& keys)
{
    std::string bytes(cRegMagic, sizeof cRegMagic);
    fRegPutU32(bytes, static_cast<std::uint32_t>(keys.size()));
    for (const auto& [lower, key] : keys)
    {
        fRegPutText(bytes, key.mPath);
        fRegPutU32(bytes, static_cast<std::uint32_t>(key.mValues.size()));
        for (const auto& [name, value] : key.mValues)
        {
            fRegPutText(bytes, value.mName);
            fRegPutU32(bytes, value.mType);
            fRegPutText(bytes, value.mData);
        }
    }
    return bytes;
}

bool fRegMakeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
        {
            return false;
        }
        if (slash == std::string::npos)
        {
            return true;
        }
    }
}

bool fRegWriteAll(int fd, std::string_view bytes) noexcept
{
    while (!bytes.empty())
    {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Brings the root up to date with its file.
void fRegRefresh(tRegStore& store, eRegistryRoot which)
{
    tRegRoot& root = store.mRoots[static_cast<int>(which)];
    const std::string file = fRegFile(store, which);
    const tRegFileIdentity identity = fRegIdentity(file);
    if (root.mRead && identity == root.mIdentity)
    {
        return;
    }
    root.mKeys.clear();
    root.mCorrupt = false;
    std::string bytes;
    if (identity.mExists && !(fRegReadFile(file, bytes) && fRegParse(bytes, root.mKeys)))
    {
        root.mKeys.clear();
        root.mCorrupt = true;
    }
    root.mIdentity = identity;
    root.mRead = true;
}

// Writes the keys as the root's new content; the root keeps its old content when that fails.
bool fRegCommit(tRegStore& store, eRegistryRoot which, tRegKeys&& keys)
{
    tRegRoot& root = store.mRoots[static_cast<int>(which)];
    const std::string folder = fRegFolderLocked(store);
    const std::string file = fRegFile(store, which);
    if (!fRegMakeFolders(folder))
    {
        return false;
    }
    if (root.mCorrupt && ::rename(file.c_str(), (file + ".corrupt").c_str()) != 0 && errno != ENOENT)
    {
        return false;
    }
    root.mCorrupt = false;
    const std::string temporary = file + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return false;
    }
    const bool written = fRegWriteAll(fd, fRegSerialise(keys)) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    root.mKeys = std::move(keys);
    root.mIdentity = fRegIdentity(file);
    return true;
}

// Adds the key and every key above it that is missing; true when any was added.
bool fRegAddKey(tRegKeys& keys, const std::string& path)
{
    bool added = false;
    for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1))
    {
        const std::string part = path.substr(0, end);
        if (keys.try_emplace(fRegLower(part), tRegKeyEntry{part, {}}).second)
        {
            added = true;
        }
        if (end == std::string::npos)
        {
            return added;
        }
    }
}
} // namespace

void fSetRegistryFolder(std::string_view folder)
{
    tRegStore& store = fRegStore();
    std::lock_guard lock(store.mLock);
    store.mFolder = folder;
    for (tRegRoot& root : store.mRoots)
    {
        root = tRegRoot();
    }
}

std::string fRegistryFolder()
{
    tRegStore& store = fRegStore();
    std::lock_guard lock(store.mLock);
    return fRegFolderLocked(store);
}

tRegistryKey* fRegOpenKey(eRegistryRoot which, std::string_view path, bool create)
{
    if (!fRegCheckPath(path))
    {
        return nullptr;
    }
    tRegStore& store = fRegStore();
    std::lock_guard lock(store.mLock);
    fRegRefresh(store, which);
    tRegRoot& root = store.mRoots[static_cast<int>(which)];
    const std::string text(path);
    if (!text.empty() && root.mKeys.find(fRegLower(text)) == root.mKeys.end())
    {
        tRegKeys keys = root.mKeys;
        if (!create || (fRegAddKey(keys, text) && !fRegCommit(store, which, std::move(keys))))
        {
            return nullptr;
        }
    }
    return new tRegistryKey{which, text};
}

tRegistryKey* fRegOpenKey(const tRegistryKey* parent, std::string_view path, bool create)
{
    if (parent == nullptr)
    {
        return nullptr;
    }
    const std::string joined = fRegJoin(parent->mPath, path);
    return fRegCheckPath(path) ? fRegOpenKey(parent->mRoot, joined, create) : nullptr;
}

void fRegCloseKey(tRegistryKey* key) noexcept
{
    delete key;
}

bool fRegSetValue(const tRegistryKey* key, std::string_view name, std::uint32_t type, const void* data,
                  std::uint32_t size)
{
    if (key == nullptr || name.size() > cRegMaxNameLength || size > cRegMaxValueBytes ||
        (data == nullptr && size != 0))
    {
        return false;
    }
    tRegStore& store = fRegStore();
    std::lock_guard lock(store.mLock);
    fRegRefresh(store, key->mRoot);
    tRegKeys keys = store.mRoots[static_cast<int>(key->mRoot)].mKeys;
    if (!key->mPath.empty())
    {
        fRegAddKey(keys, key->mPath);
    }
    else
    {
        keys.try_emplace(std::string(), tRegKeyEntry{});
    }
    tRegValue& value = keys[fRegLower(key->mPath)].mValues[fRegLower(name)];
    if (value.mName.empty())
    {
        value.mName = name;
    }
    value.mType = type;
    value.mData.assign(static_cast<const char*>(data), size);
    return fRegCommit(store, key->mRoot, std::move(keys));
}

eRegQuery fRegQueryValue(const tRegistryKey* key, std::string_view name, std::uint32_t& type, void* buffer,
                         std::uint32_t& size)
{
    const std::uint32_t room = size;
    type = cRegNone;
    size = 0;
    if (key == nullptr)
    {
        return eRegQuery::cMissing;
    }
    tRegStore& store = fRegStore();
    std::lock_guard lock(store.mLock);
    fRegRefresh(store, key->mRoot);
    const tRegKeys& keys = store.mRoots[static_cast<int>(key->mRoot)].mKeys;
    const auto found = keys.find(fRegLower(key->mPath));
    if (found == keys.end())
    {
        return eRegQuery::cMissing;
    }
    const auto value = found->second.mValues.find(fRegLower(name));
    if (value == found->second.mValues.end())
    {
        return eRegQuery::cMissing;
    }
    type = value->second.mType;
    size = static_cast<std::uint32_t>(value->second.mData.size());
    if (size > room || (buffer == nullptr && size != 0))
    {
        return eRegQuery::cMoreData;
    }
    if (size != 0)
    {
        std::memcpy(buffer, value->second.mData.data(), size);
    }
    return eRegQuery::cOk;
}

void fBroadcastSettingChange(std::string_view area)
{
    fSettingChangeRecording().fAdd(std::string(area));
}

std::vector<std::string> fSettingChanges()
{
    return fSettingChangeRecording().fItems();
}

void fClearSettingChanges()
{
    fSettingChangeRecording().fClear();
}
} // namespace Platform
