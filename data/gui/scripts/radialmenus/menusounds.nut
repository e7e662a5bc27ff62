// The sounds of the radial menus, posted on the game's 2D source (gameApp's "AudioEvent"): the
// menu opening and closing, a choice highlighted and picked, a purchase paid and one the player
// cannot pay. The sample sound banks give each a short tone of its own.
MenuSounds <- {
    Open = "Play_UI_Menu_Open"
    Close = "Play_UI_Menu_Close"
    Hover = "Play_UI_Radial_Hover"
    Select = "Play_UI_Radial_Select"
    Purchase = "Play_UI_Purchase"
    Error = "Play_UI_Error"
}

function MenuSound(name)
{
    ::GameApp.AudioEvent(::MenuSounds[name])
}
