// The build site's turret of the development level: a turret logic of the hero's country with
// a rifle in bank 0 of station 0.
//@standard 0 OnDevSiteTurretCreate

function OnDevSiteTurretCreate(entity)
{
    local logic = TurretLogic()
    logic.SetUnitID("DEV_SITE_TURRET")
    logic.SetCountry("vardia")
    entity.Logic = logic
    logic.WeaponStation(0).Bank(0).AddWeapon("DEV_RIFLE", "")
}
