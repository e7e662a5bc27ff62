#pragma once

// The diagnostic services the core makes at start-up: the crash handler, the debugging library's
// wrapper and the symbol database. On this system they are inert: no fault handler is installed and
// no debugging library is loaded; they exist so that code asking for them finds the objects it
// expects. They hold nothing but a report callback; the start-up owns them.

#include "vorn/base/Types.hpp"

namespace Vorn
{
class CrashHandler
{
public:
    using ReportCallback = void (*)(const char* report);

    explicit CrashHandler(ReportCallback report = nullptr) noexcept : mReport(report) {}
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    ReportCallback GetReportCallback() const noexcept { return mReport; }

private:
    ReportCallback mReport;
};

// A dynamically loaded library; nothing is loaded here.
class DllWrapper
{
public:
    DllWrapper() noexcept = default;
    virtual ~DllWrapper() = default;
    DllWrapper(const DllWrapper&) = delete;
    DllWrapper& operator=(const DllWrapper&) = delete;

    virtual bool IsVersionUsable() const noexcept { return true; }
    bool IsLoaded() const noexcept { return mModule != nullptr; }

protected:
    void* mModule = nullptr;
};

class WinDbgHelp : public DllWrapper
{
public:
    bool IsVersionUsable() const noexcept override { return false; }
};

// Symbol look-ups; none are available without a debugging library.
class W32DebugSymbolDataBase
{
public:
    explicit W32DebugSymbolDataBase(WinDbgHelp& help) noexcept : mHelp(help) {}
    W32DebugSymbolDataBase(const W32DebugSymbolDataBase&) = delete;
    W32DebugSymbolDataBase& operator=(const W32DebugSymbolDataBase&) = delete;

    bool IsReady() const noexcept { return mHelp.IsLoaded(); }

private:
    WinDbgHelp& mHelp;
};
} // namespace Vorn
