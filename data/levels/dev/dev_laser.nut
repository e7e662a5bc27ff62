// A laser beam: a laser logic running from its weapon's muzzle to the aim point.
//@standard 0 OnDevLaserCreate

function OnDevLaserCreate(entity)
{
    entity.Logic = LaserLogic()
}
