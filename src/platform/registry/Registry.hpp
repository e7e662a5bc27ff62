#pragma once

// The settings store that stands in for the Windows registry. Keys sit under two roots, the
// machine's and the current user's, each key holding named values of a type: text, text with
// variable references, a list of texts, a 32-bit number or plain bytes, stored as the bytes the
// registry would hold (texts with their terminating zero, lists ending in two). Key paths (parts
// separated by backslashes) and value names compare without regard to case (A to Z) and keep
// the case they were first written in; the empty name is the key's default value.
//
// Each root lives in one file of the store's folder, "machine.store" and "user.store". The folder
// is a setting: `fSetRegistryFolder`, else (in development programs only) the variable
// GAVROLT_REGISTRY_FOLDER, else "<user data>/gavrolt/registry". A root is read again whenever its
// file changed since it was last read (another program wrote it) and written whole after every
// change, into a temporary file that is then renamed over the old one, so that no reader ever sees
// half a file. A file that cannot be read as a store counts as empty, and it is kept as
// "<name>.corrupt" when the root is next written. Any thread may use the store.
//
// Programs that keep windows are told of changes to settings by a broadcast; nothing here
// listens, so the broadcasts are recorded for tests to read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform
{
enum class eRegistryRoot
{
    cLocalMachine,
    cCurrentUser,
};

// Value types, numbered as the registry numbers them.
constexpr std::uint32_t cRegNone = 0;
constexpr std::uint32_t cRegString = 1;
constexpr std::uint32_t cRegExpandString = 2;
constexpr std::uint32_t cRegBinary = 3;
constexpr std::uint32_t cRegNumber = 4;
constexpr std::uint32_t cRegMultiString = 7;

// The longest value the store keeps, the longest key path and value name.
constexpr std::uint32_t cRegMaxValueBytes = 16u << 20;
constexpr std::uint32_t cRegMaxPathLength = 4096;
constexpr std::uint32_t cRegMaxNameLength = 16383;

class tRegistryKey;

// An empty folder restores the default. Keys opened before keep their root, whose file is now
// looked for in the new folder.
void fSetRegistryFolder(std::string_view folder);
std::string fRegistryFolder();

// Opens the key below a root or below another key; with `create`, the key and every missing
// key above it are made (and the root written). Null for a null parent, a path with an empty
// part or beyond the limits, a missing key without `create`, or a root that cannot be written.
// An empty path opens the parent itself again.
tRegistryKey* fRegOpenKey(eRegistryRoot root, std::string_view path, bool create);
tRegistryKey* fRegOpenKey(const tRegistryKey* parent, std::string_view path, bool create);
// Null is ignored.
void fRegCloseKey(tRegistryKey* key) noexcept;

// Sets a value (making the key again if it went missing); false for a null key, a name or
// value beyond the limits, or a root that cannot be written (the store then keeps the old
// value).
bool fRegSetValue(const tRegistryKey* key, std::string_view name, std::uint32_t type, const void* data,
                  std::uint32_t size);

enum class eRegQuery
{
    cOk,
    // The buffer is too small: `size` now says how many bytes the value has.
    cMoreData,
    // No such value (or key, or a null key).
    cMissing,
};
// Copies a value into a buffer of `size` bytes; `size` becomes the value's length and `type`
// its type, whatever the answer.
eRegQuery fRegQueryValue(const tRegistryKey* key, std::string_view name, std::uint32_t& type, void* buffer,
                         std::uint32_t& size);

// Tells every program that keeps windows that the settings of an area changed.
void fBroadcastSettingChange(std::string_view area);
// The areas broadcast since the start or the last clear, in order.
std::vector<std::string> fSettingChanges();
void fClearSettingChanges();
} // namespace Platform
