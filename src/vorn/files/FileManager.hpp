#pragma once

// The process's file system: devices named by prefix, "name=value" entries and listeners, none of
// them owned (each stays registered until removed, and outlives its registration). Paths go to the
// device of their prefix. The tables are not locked: register and remove while one thread owns the
// manager (the start-up and its tests); afterwards any thread may open, close and find files, as
// the devices allow.

#include "vorn/base/Types.hpp"
#include "vorn/files/Device.hpp"
#include "vorn/files/Path.hpp"

namespace Vorn
{
class File;
class FileManager;

// Receives the manager's broadcasts.
class FileListener
{
public:
    virtual S32 OnFileEvent(U32 kind, uintptr_t argument) noexcept = 0;

protected:
    ~FileListener() = default;
};

// A "name=value" setting registered with the manager. A text without "=" is kept but not registered.
class NameValueEntry
{
public:
    explicit NameValueEntry(FileManager& manager) noexcept : mManager(manager) {}
    ~NameValueEntry();
    NameValueEntry(const NameValueEntry&) = delete;
    NameValueEntry& operator=(const NameValueEntry&) = delete;

    // Copies at most 255 characters and splits them at the first "=".
    void SetText(const char* text) noexcept;
    const char* GetName() const noexcept { return mName; }
    const char* GetValue() const noexcept { return mValue; }
    bool IsRegistered() const noexcept { return mRegistered; }

private:
    friend class FileManager;
    FileManager& mManager;
    char mText[256] = {};
    const char* mName = mText;
    const char* mValue = nullptr;
    bool mRegistered = false;
};

// The process's file system: devices named by prefix, name-value entries and listeners.
class FileManager
{
public:
    static constexpr U32 EVENT_KINDS = 7;
    static constexpr U32 LISTENERS_PER_KIND = 4;
    static constexpr U32 EVENT_FILE_CLOSED = 5;
    static constexpr U32 MAX_DEVICES = 8;
    static constexpr U32 MAX_ENTRIES = 16;

    using Callback = S32 (*)(U32 kind, uintptr_t argument, void* context);

    FileManager() noexcept = default;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    bool RegisterDevice(Device* device) noexcept;
    bool UnregisterDevice(Device* device) noexcept;
    // The device whose prefix starts the path; a path without a known prefix goes to the first
    // registered device.
    Device* FindDevice(const char* path) const noexcept;

    bool RegisterEntry(NameValueEntry* entry) noexcept;
    bool UnregisterEntry(NameValueEntry* entry) noexcept;
    const char* FindValue(const char* name) const noexcept;

    bool AddListener(U32 kind, Callback callback, void* context) noexcept;
    bool AddListener(U32 kind, FileListener* listener) noexcept;
    // Calls every listener of the kind in order and answers the OR of their results.
    S32 Broadcast(U32 kind, uintptr_t argument) noexcept;

    bool Exists(const Path& path) noexcept;
    bool Delete(const Path& path) noexcept;
    File* Open(const Path& path, U32 mode) noexcept;
    bool Close(File* file) noexcept;
    U32 FindFiles(const Path& folder, const char* pattern, Device::Visitor visit, void* context) noexcept;

private:
    struct Listener
    {
        Callback callback;
        FileListener* object;
        void* context;
    };
    struct Table
    {
        U32 count = 0;
        Listener entries[LISTENERS_PER_KIND];
    };

    Table mListeners[EVENT_KINDS];
    Device* mDevices[MAX_DEVICES] = {};
    U32 mDeviceCount = 0;
    NameValueEntry* mEntries[MAX_ENTRIES] = {};
    U32 mEntryCount = 0;
};
} // namespace Vorn
