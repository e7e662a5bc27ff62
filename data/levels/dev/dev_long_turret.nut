// The long gun of the development level's build sites: the build sites' turret
// (levels/dev/dev_site_turret.nut) of the unit DEV_LONG_TURRET, armed with DEV_LONG_GUN in bank
// 0 of station 0, which reaches farther and hits harder than the rifle, and more slowly. Its
// lines are the site turret's with its own unit id ("Turret DEV_LONG_TURRET built on ...").
//@import levels/dev/dev_site_turret.nut
//@standard 0 OnDevLongTurretCreate

function OnDevLongTurretCreate(entity)
{
    MakeDevSiteTurret(entity, "DEV_LONG_TURRET", "DEV_LONG_GUN")
}
