#pragma once

// The slot through which a layer of the game reaches a service that a layer above it provides:
// the units reach the application's players, the weapons their units and projectiles, and so on.
// Each service is an interface of its own, owned by the layer that calls it and derived from
// tService<itself>; the interface's own methods answer as the game does without the layer
// above (no tables, no players, nothing shown). The application installs its implementations
// for its lifetime; a test puts a fake in for a scope (tScoped), which the fake may read what it
// does not fake from (fPrevious).
//
//     tUnitServices::fGet().fKillCredit(team, hit, amount, unit);
//
// An interface that must hear which implementation answers (to connect what the layer below
// calls back while one does) declares `static void fOnInstalled(T* installed) noexcept`, public;
// it runs after every change, with null when the interface's own answers are back.

#include <atomic>

namespace Gav
{
template <class T>
class tService
{
public:
    // The installed implementation, else the interface's own.
    static T& fGet() noexcept
    {
        T* const installed = sInstalled.load(std::memory_order_acquire);
        return installed != nullptr ? *installed : fDefault();
    }
    static bool fIsInstalled() noexcept { return sInstalled.load(std::memory_order_acquire) != nullptr; }
    // The interface's own answers, whatever is installed.
    static T& fDefault() noexcept
    {
        static T sDefault;
        return sDefault;
    }

    // The application's: the implementation answers until it is taken out again, which only
    // the installed one is (a later application's stays when an earlier one goes).
    static void fInstall(T& service) noexcept
    {
        sInstalled.store(&service, std::memory_order_release);
        fChanged(&service);
    }
    // A lower layer's: installs the implementation unless one is already.
    static void fInstallIfNone(T& service) noexcept
    {
        T* expected = nullptr;
        if (sInstalled.compare_exchange_strong(expected, &service, std::memory_order_acq_rel))
        {
            fChanged(&service);
        }
    }
    static void fUninstall(T& service) noexcept
    {
        T* expected = &service;
        if (sInstalled.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        {
            fChanged(nullptr);
        }
    }

    // A test's: the implementation answers while the object lives, then the one installed
    // before it again. Scopes nest; they end in the reverse order of their start.
    class tScoped
    {
    public:
        explicit tScoped(T& service) noexcept
            : mPrevious(sInstalled.exchange(&service, std::memory_order_acq_rel))
        {
            fChanged(&service);
        }
        ~tScoped() { fEnd(); }
        tScoped(const tScoped&) = delete;
        tScoped& operator=(const tScoped&) = delete;
        // What answered before this scope began.
        T& fPrevious() const noexcept { return mPrevious != nullptr ? *mPrevious : fDefault(); }
        // Ends the scope before the object goes.
        void fEnd() noexcept
        {
            if (!mEnded)
            {
                mEnded = true;
                sInstalled.store(mPrevious, std::memory_order_release);
                fChanged(mPrevious);
            }
        }

    private:
        T* mPrevious;
        bool mEnded = false;
    };

protected:
    tService() = default;
    ~tService() = default;
    tService(const tService&) = default;
    tService& operator=(const tService&) = default;

private:
    static void fChanged(T* installed) noexcept
    {
        if constexpr (requires { T::fOnInstalled(installed); })
        {
            T::fOnInstalled(installed);
        }
    }

    static inline std::atomic<T*> sInstalled{nullptr};
};
} // namespace Gav
