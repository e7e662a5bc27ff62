#pragma once

// Work handed to the engine's background workers travels as a job: a small counted object
// with one operation, `fRun`. The worker that takes a job runs it once and then deletes it,
// on its own thread; whatever the job captures must stay valid and be safe to use there until
// it has run. `tWorkerFunctionJob` wraps any callable and is what `fPostWorkerJob` makes.

#include "engine/base/core/tRefCounter.hpp"

#include <functional>
#include <utility>

namespace Ekr
{
class tWorkerJob : public tRefCounter
{
public:
    virtual void fRun() = 0;
};

class tWorkerFunctionJob : public tWorkerJob
{
public:
    // The function is never empty: every submitter passes a callable.
    explicit tWorkerFunctionJob(std::function<void()> function) : mFunction(std::move(function)) {}

    void fRun() override { mFunction(); }

    std::function<void()> mFunction;
};
} // namespace Ekr
