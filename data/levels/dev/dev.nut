// The development level's script: its level logic registers the level's objects and starts the
// windmill's smoke when it spawns, and three seconds into the level it ends the game.
//@standard 0 OnDevLevelCreate

class DevLevelLogic extends LevelLogic
{
    function OnSpawn()
    {
        ::LevelLogic.OnSpawn.call(this)
        local level = OwnerEntity
        RegisterNamedObject(level.FirstChildWithName("dev_crate"))
        RegisterNamedObject(level.FirstChildWithName("dev_tower"))
        local ground = level.FirstChildWithName("dev_ground")
        RegisterNamedObject(ground)
        RegisterCameraBox(ground)
        RegisterLevelBoundsVolume(ground)
        ::Effects.SpawnFx(level.FirstChildWithName("dev_windmill"), "levels/dev/smoke.fxml", -1)
    }
}

function OnDevLevelCreate(entity)
{
    entity.Logic = DevLevelLogic()
    GameApp.AddTimedCallback(3.0, function() { Application.ExitGame(0) })
}
