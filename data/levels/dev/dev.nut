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

// The bridge is a breakable unit: its damage states close the waypoints of its name.
function OnDevBridgeCreate(entity)
{
    entity.Logic = BreakableLogic()
}

function OnDevLevelCreate(entity)
{
    entity.Logic = DevLevelLogic()
    GameApp.AddTimedCallback(3.0, function() { Application.ExitGame(0) })
}

// The fly-over's first point: the way-point camera's control records, one per point.
function OnDevIntroPathCreate(entity)
{
    local logic = FollowPathCameraPointLogic()
    foreach (i, name in ["dev_intro_0", "dev_intro_1", "dev_intro_2"])
    {
        local params = FollowPathCameraControlParams()
        params.WayPointName = name
        params.Speed = 8.0
        params.LookAtTarget = "dev_tower"
        logic.AddControlParams(params)
    }
    entity.Logic = logic
}
