#include "platform/gfx/D3d11.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace Platform
{
namespace D3d11
{
namespace
{
std::mutex gLock;
std::vector<std::string> gCalls;
std::atomic<std::int32_t> gLiveObjects{0};

tMachine& fMachineState() noexcept
{
    static tMachine machine;
    return machine;
}

void fRecordCall(const std::string& call)
{
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.push_back(call);
}

std::string fHex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// Objects are named by whether they are set: the record says what was bound, not where.
const char* fSetOrNull(const void* object) noexcept
{
    return object != nullptr ? "set" : "null";
}

std::string fList(std::uint32_t count, const void* const* objects)
{
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        text += i == 0 ? "" : ",";
        text += fSetOrNull(objects != nullptr ? objects[i] : nullptr);
    }
    return text;
}

template <typename T>
void fHandOut(T* object, T** out) noexcept
{
    *out = object;
}
} // namespace

tMachine& fMachine() noexcept
{
    return fMachineState();
}

void fResetMachine()
{
    fMachineState() = tMachine();
}

std::vector<std::string> fRecordedCalls()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gCalls;
}

void fClearRecordedCalls()
{
    std::lock_guard<std::mutex> lock(gLock);
    gCalls.clear();
}

std::int32_t fLiveObjectCount() noexcept
{
    return gLiveObjects.load();
}

tObject::tObject() noexcept
{
    gLiveObjects.fetch_add(1);
}

tObject::~tObject()
{
    gLiveObjects.fetch_sub(1);
}

std::uint32_t tObject::Release() noexcept
{
    const std::uint32_t count = --mRefCount;
    if (count == 0)
    {
        delete this;
    }
    return count;
}

// Contexts ---------------------------------------------------------------------------------------

void tDeviceContext::fRecord(const std::string& call)
{
    fRecordCall(mName + "." + call);
}

void tDeviceContext::IASetInputLayout(tInputLayout* layout)
{
    fRecord(std::string("IASetInputLayout ") + fSetOrNull(layout));
}

void tDeviceContext::VSSetShader(tShader* shader)
{
    fRecord(std::string("VSSetShader ") + fSetOrNull(shader));
}

void tDeviceContext::PSSetShader(tShader* shader)
{
    fRecord(std::string("PSSetShader ") + fSetOrNull(shader));
}

void tDeviceContext::CSSetShader(tShader* shader)
{
    fRecord(std::string("CSSetShader ") + fSetOrNull(shader));
}

void tDeviceContext::RSSetScissorRects(std::uint32_t count, const tRect* rects)
{
    std::string call = "RSSetScissorRects " + std::to_string(count);
    for (std::uint32_t i = 0; i < count && rects != nullptr; ++i)
    {
        call += " " + std::to_string(rects[i].mLeft) + "," + std::to_string(rects[i].mTop) + "," +
                std::to_string(rects[i].mRight) + "," + std::to_string(rects[i].mBottom);
    }
    fRecord(call);
}

void tDeviceContext::RSSetState(tRasterizerState* state)
{
    fRecord(std::string("RSSetState ") + fSetOrNull(state));
}

void tDeviceContext::Dispatch(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    fRecord("Dispatch " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
}

void tDeviceContext::PSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    fRecord("PSSetSamplers " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(states)));
}

void tDeviceContext::VSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    fRecord("VSSetSamplers " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(states)));
}

void tDeviceContext::CSSetSamplers(std::uint32_t slot, std::uint32_t count, tSamplerState* const* states)
{
    fRecord("CSSetSamplers " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(states)));
}

void tDeviceContext::PSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                          tShaderResourceView* const* views)
{
    fRecord("PSSetShaderResources " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(views)));
}

void tDeviceContext::VSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                          tShaderResourceView* const* views)
{
    fRecord("VSSetShaderResources " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(views)));
}

void tDeviceContext::CSSetShaderResources(std::uint32_t slot, std::uint32_t count,
                                          tShaderResourceView* const* views)
{
    fRecord("CSSetShaderResources " + std::to_string(slot) + " " +
            fList(count, reinterpret_cast<const void* const*>(views)));
}

void tDeviceContext::IASetVertexBuffers(std::uint32_t slot, std::uint32_t count, tBuffer* const* buffers,
                                        const std::uint32_t* strides, const std::uint32_t* offsets)
{
    std::string call = "IASetVertexBuffers " + std::to_string(slot);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        call += std::string(" ") + fSetOrNull(buffers != nullptr ? buffers[i] : nullptr) + "," +
                std::to_string(strides != nullptr ? strides[i] : 0) + "," +
                std::to_string(offsets != nullptr ? offsets[i] : 0);
    }
    fRecord(call);
}

void tDeviceContext::IASetIndexBuffer(tBuffer* buffer, std::uint32_t format, std::uint32_t offset)
{
    fRecord(std::string("IASetIndexBuffer ") + fSetOrNull(buffer) + " " + std::to_string(format) + " " +
            std::to_string(offset));
}

void tDeviceContext::ExecuteCommandList(tCommandList* list, std::int32_t restoreState)
{
    fRecord(std::string("ExecuteCommandList ") + fSetOrNull(list) + " " + std::to_string(restoreState));
}

// DXGI -------------------------------------------------------------------------------------------

tResult tOutput::GetDisplayModeList(std::uint32_t format, std::uint32_t flags, std::uint32_t* count,
                                    tModeDesc* modes)
{
    fRecordCall("GetDisplayModeList " + std::to_string(format) + " " + std::to_string(flags) + " " +
                (modes != nullptr ? "list" : "count"));
    const tMachine& machine = fMachineState();
    if (machine.mModeCountResult != cOk)
    {
        return machine.mModeCountResult;
    }
    std::uint32_t matching = 0;
    for (const tModeDesc& mode : machine.mModes)
    {
        if (mode.mFormat != format)
        {
            continue;
        }
        if (modes != nullptr)
        {
            if (matching >= *count)
            {
                return cFail;
            }
            modes[matching] = mode;
        }
        ++matching;
    }
    *count = matching;
    return cOk;
}

tResult tAdapter::GetParent(tFactory** factory)
{
    fRecordCall("IDXGIAdapter.GetParent");
    *factory = fMachineState().mNoFactory ? nullptr : new tFactory;
    return *factory != nullptr ? cOk : cFail;
}

tResult tAdapter::EnumOutputs(std::uint32_t index, tOutput** output)
{
    fRecordCall("EnumOutputs " + std::to_string(index));
    *output = fMachineState().mNoOutput || index != 0 ? nullptr : new tOutput;
    return *output != nullptr ? cOk : cFail;
}

tResult tDxgiDevice::GetParent(tAdapter** adapter)
{
    fRecordCall("IDXGIDevice.GetParent");
    *adapter = fMachineState().mNoAdapter ? nullptr : new tAdapter;
    return *adapter != nullptr ? cOk : cFail;
}

// The device ---------------------------------------------------------------------------------------

tDevice::tDevice(std::uint32_t level) : mLevel(level), mImmediate(new tDeviceContext(this, "immediate")) {}

tDevice::~tDevice()
{
    mImmediate->Release();
}

void tDevice::GetImmediateContext(tDeviceContext** context) noexcept
{
    mImmediate->AddRef();
    *context = mImmediate;
}

tResult tDevice::CreateDeferredContext(std::uint32_t flags, tDeviceContext** context)
{
    fRecordCall("CreateDeferredContext " + std::to_string(flags));
    fHandOut(new tDeviceContext(this, "deferred" + std::to_string(mDeferredCount++)), context);
    return cOk;
}

tResult tDevice::QueryDxgiDevice(tDxgiDevice** device)
{
    fRecordCall("QueryInterface IDXGIDevice");
    *device = fMachineState().mNoDxgiDevice ? nullptr : new tDxgiDevice;
    return *device != nullptr ? cOk : cFail;
}

tResult tDevice::fCreateShader(const char* kind, const void* code, std::size_t size, tShader** shader)
{
    fRecordCall(std::string("Create") + kind + "Shader " + std::to_string(size));
    if (code == nullptr || size == 0)
    {
        *shader = nullptr;
        return cInvalidArg;
    }
    fHandOut(new tShader(this, kind), shader);
    return cOk;
}

tResult tDevice::CreateVertexShader(const void* code, std::size_t size, tShader** shader)
{
    return fCreateShader("Vertex", code, size, shader);
}

tResult tDevice::CreatePixelShader(const void* code, std::size_t size, tShader** shader)
{
    return fCreateShader("Pixel", code, size, shader);
}

tResult tDevice::CreateComputeShader(const void* code, std::size_t size, tShader** shader)
{
    return fCreateShader("Compute", code, size, shader);
}

tResult tDevice::CreateRasterizerState(const tRasterizerDesc& desc, tRasterizerState** state)
{
    fRecordCall(
        "CreateRasterizerState fill=" + std::to_string(desc.mFillMode) +
        " cull=" + std::to_string(desc.mCullMode) + " ccw=" + std::to_string(desc.mFrontCounterClockwise) +
        " clip=" + std::to_string(desc.mDepthClipEnable) + " scissor=" + std::to_string(desc.mScissorEnable) +
        " msaa=" + std::to_string(desc.mMultisampleEnable) +
        " aaline=" + std::to_string(desc.mAntialiasedLineEnable));
    fHandOut(new tRasterizerState(this, desc), state);
    return cOk;
}

tResult tDevice::CreateSamplerState(const tSamplerDesc& desc, tSamplerState** state)
{
    fRecordCall("CreateSamplerState " + std::to_string(desc.mFilter));
    fHandOut(new tSamplerState(this), state);
    return cOk;
}

tResult tDevice::CheckFormatSupport(std::uint32_t format, std::uint32_t* support)
{
    fRecordCall("CheckFormatSupport " + std::to_string(format));
    *support = format == cFormatUnknown ? 0 : cFormatSupportRenderTarget;
    return cOk;
}

tResult D3D11CreateDevice(tAdapter* adapter, std::uint32_t driverType, void* software, std::uint32_t flags,
                          const std::uint32_t* levels, std::uint32_t levelCount, std::uint32_t sdkVersion,
                          tDevice** device, std::uint32_t* obtainedLevel, tDeviceContext** context)
{
    std::string call = std::string("D3D11CreateDevice adapter=") + fSetOrNull(adapter) +
                       " driver=" + std::to_string(driverType) + " software=" + fSetOrNull(software) +
                       " flags=" + fHex(flags) + " levels=";
    for (std::uint32_t i = 0; i < levelCount; ++i)
    {
        call += (i == 0 ? "" : ",") + fHex(levels[i]);
    }
    call += " sdk=" + std::to_string(sdkVersion);
    fRecordCall(call);

    *device = nullptr;
    *context = nullptr;
    const tMachine& machine = fMachineState();
    const tResult result = (flags & cCreateDebug) != 0 && machine.mDebugCreateResult != cOk
                               ? machine.mDebugCreateResult
                               : machine.mCreateResult;
    if (result != cOk)
    {
        return result;
    }
    if (machine.mNullDevice)
    {
        return cOk;
    }
    std::uint32_t level = machine.mBestLevel;
    for (std::uint32_t i = 0; i < levelCount; ++i)
    {
        if (levels[i] <= machine.mBestLevel)
        {
            level = levels[i];
            break;
        }
    }
    *device = new tDevice(level);
    (*device)->GetImmediateContext(context);
    if (obtainedLevel != nullptr)
    {
        *obtainedLevel = level;
    }
    return cOk;
}
} // namespace D3d11
} // namespace Platform
