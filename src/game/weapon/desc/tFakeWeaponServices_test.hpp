/*
 * Stands in for tWeaponServices with a settable answer for each call it overrides. Every override
 * hands fAnswer the answer member, a lambda that forwards to fBase(), a lambda that runs the
 * inherited implementation, and the call's arguments. The choice between them is left to fAnswer,
 * so the overrides hold no logic of their own.
 */
#pragma once

// The weapon services a test gives the answers it sets.

#include "game/weapon/desc/tWeaponServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeWeaponServices : public tFakeService<tWeaponServices>
{
public:
    using tFakeService::tFakeService;

    tFakeAnswer<void(const Ekr::tFilePathPtr&)> mPreloadUpgradeFile;
    tFakeAnswer<void(tWeaponBank&, const tWeaponFireRecord&)> mFireRecord;
    tFakeAnswer<void(const Ekr::tFilePathPtr&, bool)> mPreloadFile;
    tFakeAnswer<Ekr::s32(const Ekr::tStringPtr&)> mTracerIndex;
    tFakeAnswer<Ekr::tFilePathPtr(Ekr::u16)> mTracerTexture;
    // There is no return value here: an answer reports files by calling the visitor it receives,
    // once for each path.
    tFakeAnswer<void(const Ekr::tStringPtr&, const std::function<void(const Ekr::tFilePathPtr&)>&)>
        mEffectFiles;

    void fPreloadUpgradeFile(const Ekr::tFilePathPtr& path) override
    {
        // The class name in the second lambda turns virtual dispatch off; without it the call
        // would come back to this override and recurse. Both lambdas capture by reference, so they
        // are valid only while this call runs.
        return fAnswer(
            mPreloadUpgradeFile, [&] { return fBase().fPreloadUpgradeFile(path); },
            [&] { return tWeaponServices::fPreloadUpgradeFile(path); }, path);
    }
    void fOnFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record) override
    {
        return fAnswer(
            mFireRecord, [&] { return fBase().fOnFireRecord(bank, record); },
            [&] { return tWeaponServices::fOnFireRecord(bank, record); }, bank, record);
    }
    void fPreloadFile(const Ekr::tFilePathPtr& path, bool scene) override
    {
        return fAnswer(
            mPreloadFile, [&] { return fBase().fPreloadFile(path, scene); },
            [&] { return tWeaponServices::fPreloadFile(path, scene); }, path, scene);
    }
    Ekr::s32 fTracerIndex(const Ekr::tStringPtr& name) override
    {
        return fAnswer(
            mTracerIndex, [&] { return fBase().fTracerIndex(name); },
            [&] { return tWeaponServices::fTracerIndex(name); }, name);
    }
    Ekr::tFilePathPtr fTracerTexture(Ekr::u16 tracerType) override
    {
        return fAnswer(
            mTracerTexture, [&] { return fBase().fTracerTexture(tracerType); },
            [&] { return tWeaponServices::fTracerTexture(tracerType); }, tracerType);
    }
    void fEffectFiles(const Ekr::tStringPtr& effect,
                      const std::function<void(const Ekr::tFilePathPtr&)>& visitor) override
    {
        // The visitor goes along all three ways, so the caller's callback is the same whichever
        // one is taken.
        return fAnswer(
            mEffectFiles, [&] { return fBase().fEffectFiles(effect, visitor); },
            [&] { return tWeaponServices::fEffectFiles(effect, visitor); }, effect, visitor);
    }
};
} // namespace Gav
