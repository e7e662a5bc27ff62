// The build site's turret of the development level: a turret logic of the hero's country with
// a rifle in bank 0 of station 0. It fires only for a player who takes control of it: its master
// goal answers the taking with the control goal.
//@import gameflags.nut
//@standard 0 OnDevSiteTurretCreate

class DevSiteTurretGoal extends AI.EkrAIGoal
{
    function HandleLogicEvent(event)
    {
        if (event.Id != ::GameEvent.UserControlBegin)
            return ::AI.EkrAIGoal.HandleLogicEvent.call(this, event)
        PushGoal(TurretControlGoal())
        return true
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
