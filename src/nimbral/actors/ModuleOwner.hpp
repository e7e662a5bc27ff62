#pragma once

// What a module of the engine asks of the module that owns it: whether that one has started. An
// interface; the owner answers on the module's thread.

namespace nimbral
{
// What a module of the engine asks of the module that owns it: whether that one has started, so
// that events reaching the module before or after are ignored.
class ModuleOwner
{
public:
    virtual ~ModuleOwner() = default;
    virtual bool IsModuleStarted() const noexcept = 0;
};
} // namespace nimbral
