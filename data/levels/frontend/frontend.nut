// The front end's level script. Its entity is created when the front end spawns, with a level
// logic of its own; two seconds into the front end it asks for the development level the
// command line names (`gavrolt --level NAME`, a row of the level table Dev; the first row
// unless named). A name the table lacks starts no level: the game ends.
//@import gameflags.nut
//@standard 0 OnFrontEndCreate

function OnFrontEndCreate(entity)
{
    entity.Logic = LevelLogic()
    GameApp.AddTimedCallback(2.0, function() {
        local row = GameApp.StartLevelRow()
        if (row >= 0)
            GameApp.LoadLevel(MapType.Dev, row)
    })
}
