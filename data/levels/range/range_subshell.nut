// A sub-shell of the range's bursting shell: a shell that bursts no further.
//@standard 0 OnRangeSubShellCreate

function OnRangeSubShellCreate(entity)
{
    entity.Logic = ShellLogic()
}
