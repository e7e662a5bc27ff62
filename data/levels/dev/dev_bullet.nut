// The development turret's bullet: a plain bullet logic flying where its weapon sends it.
//@standard 0 OnDevBulletCreate

function OnDevBulletCreate(entity)
{
    entity.Logic = BulletLogic()
}
