#pragma once

// The vehicle's control goals: native goal classes that a vehicle's script puts on its goal
// stack by script name (base "EkrAIGoal"). "VehicleWaitForUserInput" lasts only while the level
// holds its vehicles, "VehicleWaitingForShutdown" until the vehicle is near the ground,
// "VehicleUnderAiControlGoal" runs the vehicle's AI tick (its guns held ready unless it was
// placed in the level or its wave keeps its fire), "VehicleUnderUserControlGoal" the seated
// players' tick, and lets them out when it is suspended.

#include "engine/scene/goals/tEkrAIGoal.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tVehicleLogic;

// The unregistered base: the vehicle, found from the goal's logic on the first activation and
// kept (not counted: a goal must not outlive its vehicle).
class tVehicleGoal : public Ekr::AI::tEkrAIGoal
{
public:
    tVehicleLogic* fVehicle();

private:
    tVehicleLogic* mVehicle = nullptr;
};

class tVehicleWaitForUserInput : public tVehicleGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

private:
    void fCheckComplete();
};

class tVehicleWaitingForShutdown : public tVehicleGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;

private:
    void fCheckShutdown();
};

class tVehicleUnderAiControlGoal : public tVehicleGoal
{
public:
    // Inserted under its owner, the goal also counts as one that drives the owner's movement
    // (movement goal type 1).
    void fOnInsertion(Ekr::tLogic* owner) override;
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;

private:
    // Every station holds its trigger, unless the vehicle was placed in the level or its
    // wave keeps its fire.
    void fHoldTriggers();
};

class tVehicleUnderUserControlGoal : public tVehicleGoal
{
public:
    void fOnActivate() override;
    void fOnProcess(const Ekr::AI::tGoalRef& self, Ekr::f32 dt) override;
    void fOnSuspend() override;
};

namespace VehicleGoals
{
// The four goal classes, each derived from "EkrAIGoal" (which must be bound first).
void fExportScriptInterface(Ekr::tScriptVm& vm);
} // namespace VehicleGoals
} // namespace Gav
