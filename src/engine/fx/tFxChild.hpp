#pragma once

// A weak handle on one child of an effect system (a particle system, attractor, mesh system or
// animated light): it does not keep the child alive and reads null once the child is deleted,
// so an effect system never drives a child that left the scene. Main thread.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Ekr::Effects
{
template <class T>
class tFxChild
{
public:
    tFxChild() noexcept = default;
    explicit tFxChild(T* child) noexcept : mChild(child) {}

    // The child while it lives in the scene, else null.
    T* fGetRawPtr() const noexcept { return static_cast<T*>(mChild.fGet()); }
    T* operator->() const noexcept { return fGetRawPtr(); }
    T& operator*() const noexcept { return *fGetRawPtr(); }
    explicit operator bool() const noexcept { return fGetRawPtr() != nullptr; }

private:
    tEntityWeakPtr mChild;
};

template <class T>
using tFxChildList = tGrowableArray<tFxChild<T>>;
} // namespace Ekr::Effects
