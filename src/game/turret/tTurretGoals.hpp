#pragma once

// The turret's AI goals: native goal classes that the turret's script pushes on its goal stack
// by script name ("TurretIdleGoal", ...; script base "EkrAIGoal"). Each does the turret's work of
// one phase (idle, aim, fire, reload, repair, upgrade, disruption, control, use) and tells the
// script when to change phase by sending game events to the turret's entity. Only where the
// turret's AI may act (tTurretLogic::fAICanAct) do they fire, reload or send those events.

#include "engine/scene/goals/tEkrAIGoal.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tTurretLogic;

// The unregistered base of every turret goal: the turret, found from the goal's logic on the
// first operation and kept (not counted: a goal must not outlive its turret).
class tTurretGoal : public Ekr::AI::tEkrAIGoal
{
public:
    tTurretLogic* fTurret();
    // Elapsed over the one-shot duration; 0 for a duration of 0.
    Ekr::f32 fProgress() const noexcept;

protected:
    void fResolve() { fTurret(); }

private:
    tTurretLogic* mTurret = nullptr;
};

// The common base of the idle, aim and charging goals.
class tTurretTargetingGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretIdleGoal : public tTurretTargetingGoal
{
public:
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretAimGoal : public tTurretTargetingGoal
{
public:
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretChargingGoal : public tTurretTargetingGoal
{
public:
    void fOnActivate() override;
    void fOnSuspend() override;
};

class tTurretUseGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretControlGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretReloadGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;
    bool fReloadStarted() const noexcept { return mReloadStarted != 0; }

private:
    Ekr::s32 mReloadStarted = 0;
};

class tTurretUpgradeGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
};

class tTurretRepairGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;
};

class tTurretDisruptionGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnSuspend() override;
};

class tTurretContinuousFireGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    bool fStillShouldFire();

    // The fire rate ramps up over the goal's duration.
    Ekr::s32 mSpinningUp = 0;
};

class tTurretContinuousFireActiveGoal : public tTurretContinuousFireGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;
};

class tTurretOneShotFireGoal : public tTurretGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;
};

namespace TurretGoals
{
// The twelve goal classes, each derived from "EkrAIGoal" (which must be bound first).
void fExportScriptInterface(Ekr::tScriptVm& vm);
} // namespace TurretGoals
} // namespace Gav
