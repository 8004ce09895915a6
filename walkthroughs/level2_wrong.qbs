# Level 2 has no failure: a wrong word buzzes and clears the display, and the level goes on.
# The slots keep their letters, so "yes" again at once buzzes again; then the right word wins.

size 960x540
level 2
until scene Level2 within 2
tap Button_deng2
tap Button_openkey
tap D
tap O
tap O
tap R
expect frame Image_1 dd.png
tap yes
expect sound sounds/diancuole.mp3
expect hidden Image_1
expect hidden Image_4
expect visible Image_door
expect scene Level2
shot level2-wrong.png
tap yes
expect sound sounds/diancuole.mp3
# The lamp off closes the keyboard; on again, it stays closed until the keypad opens it.
tap Button_deng1
expect hidden Panel_keyboard
tap Button_deng2
expect hidden Panel_keyboard
tap Button_openkey
tap O
tap P
tap E
tap N
tap yes
until outcome 1 within 0.2
