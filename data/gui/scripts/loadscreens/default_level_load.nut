// The load screen a level shows while it loads, unless its row names another.
//@export OnLoadScreenShow

function OnLoadScreenShow(levelName)
{
    print("Loading " + levelName + "\n")
}
