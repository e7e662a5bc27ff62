#pragma once

// The engine and boost effects of a jet: the aircraft's children named "jet_engine" are its
// engine points; the engine effect plays on each until removed, the boost effect once on each
// when fired (not again while the last one still plays).

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/core/Types.hpp"

#include <vector>

namespace Ekr
{
class tEntity;
namespace Effects
{
class tFxSystem;
}
} // namespace Ekr

namespace Gav
{
struct tJetEngineFx
{
    tJetEngineFx();
    ~tJetEngineFx();
    tJetEngineFx(const tJetEngineFx&) = delete;
    tJetEngineFx& operator=(const tJetEngineFx&) = delete;

    // Keeps both paths and gathers the engine points below the root: every direct child of an
    // entity first, then inside each in turn.
    void fInitialize(Ekr::tEntity& root, const Ekr::tFilePathPtr& engineFx, const Ekr::tFilePathPtr& boostFx);
    void fStartEngineFx();
    void fFireBoostFx();
    void fRelease();

    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mEngines;
    Ekr::tFilePathPtr mEngineFxPath;
    Ekr::tFilePathPtr mBoostFxPath;
    Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem> mBoostFx;
    // Passed to the effects as their attach-locally switch.
    Ekr::s32 mEngineFxLocal = 1;
    Ekr::s32 mBoostFxLocal = 1;
};
} // namespace Gav
