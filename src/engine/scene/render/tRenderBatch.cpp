/*
 * Equal descriptions are resolved to one batch through a table keyed by the description's hash and
 * guarded by one mutex. A look-up under that lock either takes a reference on a live match or
 * registers a new batch, and the destructor takes the same lock to remove it. Variants bypass the
 * table: they are built on request, published into an atomic slot by compare-exchange, and
 * released by the batch that holds the slot.
 */
#include "engine/scene/render/tRenderBatch.hpp"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// The registered batches by the hash of their description. The table lists batches without
// owning them: a batch removes itself when it goes, and a look-up only takes a batch whose
// count has not reached 0.
struct tRenderBatchTable
{
    std::mutex mLock;
    std::unordered_map<u32, std::vector<tRenderBatch*>> mByHash;
    // Kept beside the map because the map's size counts hashes, and one hash can list several
    // batches.
    u32 mCount = 0;
};

tRenderBatchTable& fTable()
{
    // Never destroyed: batches may outlive static destruction.
    static tRenderBatchTable* table = new tRenderBatchTable();
    return *table;
}

void fNoFormat(void*) {}
} // namespace

void (*tRenderBatch::sFreeFormat)(void* format) = &fNoFormat;

tRenderBatch::tRenderBatch(const tRenderBatchDesc& desc) noexcept : mMaterial(desc.mMaterial), mDesc(desc) {}

tRenderBatch::~tRenderBatch()
{
    if (mRegistered)
    {
        tRenderBatchTable& table = fTable();
        const std::lock_guard lock(table.mLock);
        // The hash is computed again, so mDesc must still hold the words it was registered with.
        const auto found = table.mByHash.find(mDesc.fHash());
        if (found != table.mByHash.end())
        {
            std::vector<tRenderBatch*>& list = found->second;
            for (auto it = list.begin(); it != list.end(); ++it)
            {
                // Matched by address, since an equal batch may have been registered while this
                // one, already at count 0, waited for the lock.
                if (*it == this)
                {
                    list.erase(it);
                    --table.mCount;
                    break;
                }
            }
            if (list.empty())
            {
                table.mByHash.erase(found);
            }
        }
    }
    for (std::atomic<tRenderBatch*>* slot : {&mTranslucentVariant, &mDepthVariant})
    {
        if (tRenderBatch* variant = slot->load(std::memory_order_acquire))
        {
            variant->fRelease();
        }
    }
    for (tRenderBatchContextState& state : mContexts)
    {
        if (state.mInstanceFormat != nullptr)
        {
            sFreeFormat(state.mInstanceFormat);
        }
    }
}

tRefCounterPtr<tRenderBatch> tRenderBatch::fFindOrCreate(const tRenderBatchDesc& desc)
{
    tRenderBatchTable& table = fTable();
    const u32 hash = desc.fHash();
    tRefCounterPtr<tRenderBatch> result;
    {
        const std::lock_guard lock(table.mLock);
        std::vector<tRenderBatch*>& list = table.mByHash[hash];
        for (tRenderBatch* batch : list)
        {
            // Equal hashes do not prove equal descriptions, so the words are compared too. A batch
            // at count 0 can still be listed; fTryAddRef refuses it and the search goes on.
            if (batch->mDesc == desc && batch->fTryAddRef())
            {
                // The reference just taken passes to the counted pointer.
                result = batch;
                // The counted pointer has its own reference by now, so this cannot reach 0 and run
                // the destructor, which would wait for the lock held here.
                batch->fRelease();
                break;
            }
        }
        if (!result)
        {
            result = new tRenderBatch(desc);
            result->mRegistered = true;
            list.push_back(result.fGetRawPtr());
            ++table.mCount;
        }
    }
    // Done for a found batch too: its creator registers it before making the variant, so another
    // thread can get here first.
    if (desc.mMaterial != nullptr && desc.mMaterial->fWantsOpaqueVariant())
    {
        result->fMakeDepthVariant();
    }
    return result;
}

tRefCounterPtr<tRenderBatch> tRenderBatch::fCreate(const tRenderBatchDesc& desc)
{
    tRefCounterPtr<tRenderBatch> result(new tRenderBatch(desc));
    if (desc.mMaterial != nullptr && desc.mMaterial->fWantsOpaqueVariant())
    {
        result->fMakeDepthVariant();
    }
    return result;
}

u32 tRenderBatch::fRegisteredCount()
{
    tRenderBatchTable& table = fTable();
    const std::lock_guard lock(table.mLock);
    return table.mCount;
}

tRenderState tRenderBatch::fTranslucentState(const tRenderState& state) noexcept
{
    tRenderState result = state;
    result.mFlags = (result.mFlags & ~u32(tRenderState::cDepthWrites)) | tRenderState::cBlend |
                    tRenderState::cTransparent;
    result.mCutOutThreshold = 1;
    // Source alpha over inverse source alpha.
    result.mSrcDstBlend = 0x32;
    return result;
}

tRenderState tRenderBatch::fDepthState(const tRenderState& state) noexcept
{
    tRenderState result = state;
    result.mFlags &= ~u32(tRenderState::cBlend);
    // The transparent bit stays only with a cut-out threshold: flags 0x2C become 0x60 at threshold
    // 0 but 0x68 at threshold 1.
    if ((result.mFlags & tRenderState::cTransparent) != 0 && result.mCutOutThreshold == 0)
    {
        result.mFlags &= ~u32(tRenderState::cTransparent);
    }
    result.mFlags |= tRenderState::cDepthWrites;
    return result;
}

tRenderBatch* tRenderBatch::fMakeVariant(std::atomic<tRenderBatch*>& slot, const tRenderState& state)
{
    if (tRenderBatch* existing = slot.load(std::memory_order_acquire))
    {
        return existing;
    }
    tRenderBatch* made = new tRenderBatch(mDesc);
    made->mOwnState = state;
    // The copied description still points at the source's state, so it is redirected to the
    // variant's own.
    made->mDesc.mState = &made->mOwnState;
    // The slot's reference is counted before publishing; later, another thread could take and drop
    // the only reference and destroy the variant.
    made->fAddRef();
    // Two threads may ask at once: the first to publish wins, the other drops its copy.
    tRenderBatch* expected = nullptr;
    // On failure the exchange writes the winner into expected, which is what the caller then gets.
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
    {
        made->fRelease();
        return expected;
    }
    return made;
}

tRenderBatch* tRenderBatch::fMakeBlendedVariant()
{
    if (mDesc.mState == nullptr)
    {
        return this;
    }
    return fMakeVariant(mTranslucentVariant, fTranslucentState(*mDesc.mState));
}

tRenderBatch* tRenderBatch::fMakeDepthVariant()
{
    // Unlike fMakeBlendedVariant, this does not fall back on the batch itself.
    if (mDesc.mState == nullptr)
    {
        return nullptr;
    }
    return fMakeVariant(mDepthVariant, fDepthState(*mDesc.mState));
}
} // namespace Ekr::Gfx
