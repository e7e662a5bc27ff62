/*
 * Keeps packed tables of devices, entries and listeners, and forwards file operations to the
 * device that FindDevice picks. Order in the tables matters: the first matching prefix or name
 * wins, and the first device also takes paths that match no prefix. Close broadcasts the event
 * before the device closes the file. The tables hold plain pointers, so what they point to must
 * stay alive while registered.
 */
#include "vorn/files/FileManager.hpp"

#include "vorn/base/CString.hpp"
#include "vorn/files/File.hpp"

namespace Vorn
{
namespace
{
// Removes an item from a packed table, keeping the order of the rest.
template <class T>
bool RemoveFromTable(T** table, U32& count, T* item)
{
    // Removing B from {A, B, C} moves C to slot 1, clears slot 2 and leaves a count of 2. Shifting
    // rather than swapping in the last item keeps the lookup order, including which device is the
    // default.
    for (U32 i = 0; i < count; ++i)
        if (table[i] == item)
        {
            for (U32 j = i + 1; j < count; ++j)
                table[j - 1] = table[j];
            table[--count] = nullptr;
            return true;
        }
    return false;
}
} // namespace

NameValueEntry::~NameValueEntry()
{
    if (mRegistered)
        mManager.UnregisterEntry(this);
}

// The name and value both point into mText. "path=disk:data" is cut at the "=" into "path" and
// "disk:data"; a later "=" stays in the value. A registered entry is removed and added again, so
// it moves to the end of the table. Null counts as empty text and leaves the entry unregistered.
void NameValueEntry::SetText(const char* text) noexcept
{
    StrCopy(mText, text ? text : "", sizeof(mText));
    mName = mText;
    mValue = nullptr;
    if (mRegistered)
        mManager.UnregisterEntry(this);
    char* equals = const_cast<char*>(StrChr(mText, '='));
    if (!equals)
        return;
    *equals = 0;
    mValue = equals + 1;
    mManager.RegisterEntry(this);
}

bool FileManager::RegisterDevice(Device* device) noexcept
{
    if (!device || mDeviceCount == MAX_DEVICES)
        return false;
    for (U32 i = 0; i < mDeviceCount; ++i)
        if (mDevices[i] == device)
            return false;
    mDevices[mDeviceCount++] = device;
    return true;
}

bool FileManager::UnregisterDevice(Device* device) noexcept
{
    return RemoveFromTable(mDevices, mDeviceCount, device);
}

Device* FileManager::FindDevice(const char* path) const noexcept
{
    if (!path || mDeviceCount == 0)
        return nullptr;
    for (U32 i = 0; i < mDeviceCount; ++i)
    {
        const char* prefix = mDevices[i]->GetPrefix();
        // An empty prefix is skipped, since comparing zero characters would match every path.
        if (prefix[0] && StrNICmp(path, prefix, StrLen(prefix)) == 0)
            return mDevices[i];
    }
    return mDevices[0];
}

bool FileManager::RegisterEntry(NameValueEntry* entry) noexcept
{
    // The entry's own flag prevents a second registration, so the table needs no search.
    if (!entry || entry->mRegistered || mEntryCount == MAX_ENTRIES)
        return false;
    mEntries[mEntryCount++] = entry;
    entry->mRegistered = true;
    return true;
}

bool FileManager::UnregisterEntry(NameValueEntry* entry) noexcept
{
    if (!RemoveFromTable(mEntries, mEntryCount, entry))
        return false;
    entry->mRegistered = false;
    return true;
}

const char* FileManager::FindValue(const char* name) const noexcept
{
    for (U32 i = 0; i < mEntryCount; ++i)
        if (StrICmp(mEntries[i]->GetName(), name) == 0)
            return mEntries[i]->GetValue();
    return nullptr;
}

bool FileManager::AddListener(U32 kind, Callback callback, void* context) noexcept
{
    if (kind >= EVENT_KINDS || !callback || mListeners[kind].count == LISTENERS_PER_KIND)
        return false;
    // Exactly one of callback and object is set, and Broadcast relies on this to choose which to
    // call.
    mListeners[kind].entries[mListeners[kind].count++] = Listener{callback, nullptr, context};
    return true;
}

bool FileManager::AddListener(U32 kind, FileListener* listener) noexcept
{
    if (kind >= EVENT_KINDS || !listener || mListeners[kind].count == LISTENERS_PER_KIND)
        return false;
    mListeners[kind].entries[mListeners[kind].count++] = Listener{nullptr, listener, nullptr};
    return true;
}

S32 FileManager::Broadcast(U32 kind, uintptr_t argument) noexcept
{
    if (kind >= EVENT_KINDS)
        return 0;
    S32 result = 0;
    const Table& table = mListeners[kind];
    for (U32 i = 0; i < table.count; ++i)
    {
        const Listener& listener = table.entries[i];
        result |= listener.object ? listener.object->OnFileEvent(kind, argument)
                                  : listener.callback(kind, argument, listener.context);
    }
    return result;
}

bool FileManager::Exists(const Path& path) noexcept
{
    Device* device = FindDevice(path.CStr());
    return device && device->Exists(path.CStr());
}

bool FileManager::Delete(const Path& path) noexcept
{
    Device* device = FindDevice(path.CStr());
    if (!device)
    {
        SetError(ERROR_DEVICE_NOT_FOUND);
        return false;
    }
    return device->Delete(path.CStr());
}

File* FileManager::Open(const Path& path, U32 mode) noexcept
{
    Device* device = FindDevice(path.CStr());
    if (!device)
    {
        SetError(ERROR_DEVICE_NOT_FOUND);
        return nullptr;
    }
    return device->Open(path.CStr(), mode);
}

bool FileManager::Close(File* file) noexcept
{
    if (!file)
        return false;
    // Listeners get the file's address while the file is still open, so they can still look at it.
    // They are told even when the file has no device, although Close then answers false.
    Broadcast(EVENT_FILE_CLOSED, reinterpret_cast<uintptr_t>(file));
    return file->GetDevice() ? file->GetDevice()->Close(file) : false;
}

U32 FileManager::FindFiles(const Path& folder, const char* pattern, Device::Visitor visit,
                           void* context) noexcept
{
    Device* device = FindDevice(folder.CStr());
    if (!device)
    {
        SetError(ERROR_DEVICE_NOT_FOUND);
        return 0;
    }
    return device->FindFiles(folder.CStr(), pattern, visit, context);
}
} // namespace Vorn
