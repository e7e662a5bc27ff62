#pragma once

// The disk device: paths with or without the "disk:" prefix, "\" and "/" both separating folders,
// served by the system's files (vorn/platform/Files.hpp). It makes the disk files it opens, and
// keeps no state beyond the device's own, so any thread may use it as a device allows.

#include "vorn/files/Device.hpp"

namespace Vorn
{
// The disk: paths with or without the "disk:" prefix, "\" and "/" both separating folders.
class DiskDevice : public Device
{
public:
    DiskDevice() noexcept : Device("disk:", 0) {}

    const char* GetKindName() const noexcept override { return "DiskDevice"; }
    File* Open(const char* path, U32 mode) noexcept override;
    bool Exists(const char* path) noexcept override;
    bool Delete(const char* path) noexcept override;
    U32 FindFiles(const char* folder, const char* pattern, Visitor visit, void* context) noexcept override;

    // The system path of a device path: the prefix dropped, separators made "/". False when it
    // does not fit.
    static bool ToSystemPath(const char* path, char* out, U32 size) noexcept;
};
} // namespace Vorn
