#pragma once

// A log context for tests: a real logger, a line pool and a callback output that keeps every
// formatted line and every record's channel and level.
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/memory/PoolHolder.hpp"

#include <string>
#include <vector>

namespace nimbral::Testing
{
class CapturingLogContext : public LogContext
{
public:
    struct Captured
    {
        std::string channel;
        S32 level;
        std::string text;
        std::string formatted;
    };

    CapturingLogContext() : mLogger(this), mOutput(CreateCallbackOutput(&Capture, this))
    {
        mPool.GetBuffers().Open();
        mPool.GetLines().Open();
    }
    ~CapturingLogContext() override
    {
        mPool.GetBuffers().Close();
        mPool.GetLines().Close();
        if (mOutput)
            mOutput->Release();
    }

    Logger* GetLogger() noexcept override { return &mLogger; }
    LogOutput* GetLogOutput() noexcept override { return mOutputOn ? mOutput : nullptr; }
    PoolHolder* GetLinePool() noexcept override { return &mPool; }
    U32 GetThreadIndex() noexcept override { return mThreadIndex; }
    U32 GetUpdateCount() noexcept override { return mUpdateCount; }
    U32 GetClockMilliseconds() noexcept override { return 0; }
    // How many kept lines hold the text.
    size_t Count(const std::string& text) const
    {
        size_t count = 0;
        for (const Captured& line : mLines)
            count += line.text.find(text) != std::string::npos;
        return count;
    }
    bool Contains(const std::string& text) const { return Count(text) != 0; }

    Logger mLogger;
    LogOutput* mOutput;
    PoolHolder mPool;
    bool mOutputOn = true;
    U32 mThreadIndex = 0;
    U32 mUpdateCount = 0;
    std::vector<Captured> mLines;

private:
    static void Capture(const LogRecord& record, void* self)
    {
        auto* context = static_cast<CapturingLogContext*>(self);
        const char* channel = record.channel && record.channel->GetText() ? record.channel->GetText() : "";
        context->mLines.push_back({channel, record.level, record.text.CStr(), FormatLogLine(record).CStr()});
    }
};

// The same with a clock the test moves.
class ClockedLogContext : public CapturingLogContext
{
public:
    U32 GetClockMilliseconds() noexcept override { return clock; }
    U32 clock = 1000;
};
} // namespace nimbral::Testing
