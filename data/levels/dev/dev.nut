// The development level's script: its level logic registers the level's objects, makes the
// road's points waypoints, starts the windmill's smoke and puts the players' cameras at the
// level's camera point when it spawns, and three seconds into the level it ends the game.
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
        // The road's points are waypoints (named ones join the level's named points as they
        // spawn), found by following the next points from the start; the start is the level's
        // path start.
        local start = PathEntity.AsPathEntity(level.FirstChildWithName("dev_road_start"))
        local seen = {}
        local pending = [start]
        while (pending.len() > 0)
        {
            local point = pending.pop()
            if (point.GetName() in seen)
                continue
            seen[point.GetName()] <- true
            point.Logic = WaypointLogic()
            for (local i = 0; i < point.NextPointCount(); ++i)
                pending.push(point.NextPoint(i))
        }
        RegisterPathStart(start)
        // The players' top-down cameras start at the level's camera points: player i at point
        // i, the last point for those beyond.
        RegisterCameraPoint(level.FirstChildWithName("dev_start_camera"))
        local points = CameraPointCount()
        for (local i = 0; i < ::GameApp.PlayerCount(); ++i)
        {
            local player = ::GameApp.GetPlayer(i)
            player.ClearCameraStack()
            player.PushRTSCamera(GetCameraPoint(i < points ? i : points - 1))
        }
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
