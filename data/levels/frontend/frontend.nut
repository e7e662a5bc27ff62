// The front end's level script. Its entity is created when the front end spawns, with a level
// logic of its own. The front end takes players in: the first key, mouse button or gamepad
// button brings in the first player, start on another gamepad a further one. It waits for
// "Play", which starts the level the command line names (`gavrolt --level NAME`, a row of the
// level table Dev; the first row unless named). A name the table lacks starts no level: the game
// ends. Where nobody can play (a run without a window: its player bot takes an empty seat),
// the first front end asks for that level itself two seconds in; a return from a match stays.
//@import gameflags.nut
//@standard 0 OnFrontEndCreate

function OnFrontEndCreate(entity)
{
    entity.Logic = LevelLogic()
    GameApp.CheckForPlayerJoinInput = 1
    local row = GameApp.StartLevelRow()
    if (row < 0 || !GameApp.IsHeadless() || GameApp.CurrentLevelLoadInfo().LevelIndex != 0)
        return
    GameApp.AddTimedCallback(2.0, function() : (row) {
        GameApp.LoadLevel(MapType.Dev, row)
    })
}
