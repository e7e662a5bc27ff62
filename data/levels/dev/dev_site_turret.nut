// The build site's turret of the development level: a turret logic of the hero's country with
// a rifle in bank 0 of station 0. Left to itself its idle goal finds its targets and the master
// goal answers the idle goal's call to fire with a shot; a player who takes control of it gets
// the control goal.
//@import gameflags.nut
//@standard 0 OnDevSiteTurretCreate

class DevSiteTurretGoal extends AI.EkrAIGoal
{
    function OnActivate()
    {
        ::AI.EkrAIGoal.OnActivate.call(this)
        // The idle goal stays on the stack while nothing is above it.
        local idle = TurretIdleGoal()
        idle.Persist()
        PushGoal(idle)
    }
    function HandleLogicEvent(event)
    {
        if (event.Id == ::GameEvent.UserControlBegin)
        {
            PushGoal(TurretControlGoal())
            return true
        }
        if (event.Id == ::GameEvent.UserFireBegin)
            PushGoal(TurretOneShotFireGoal())
        return ::AI.EkrAIGoal.HandleLogicEvent.call(this, event)
    }
}

function OnDevSiteTurretCreate(entity)
{
    local logic = TurretLogic()
    logic.SetUnitID("DEV_SITE_TURRET")
    logic.SetCountry("vardia")
    entity.Logic = logic
    logic.WeaponStation(0).Bank(0).AddWeapon("DEV_RIFLE", "")
    logic.MasterGoal = DevSiteTurretGoal()
}
