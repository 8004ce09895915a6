# Level 2 solved: the lamp on, the keypad beside the door opens the keyboard, O P E N and the
# tick. The door is hidden before the snapshot is taken, so the success overlay shows the
# garden through the empty frame.

size 960x540
level 2
until scene Level2 within 2
expect music sounds/bg2.mp3
expect frame Image_dengguan dengguan.png
expect hidden Panel_keyboard
shot level2-dark.png
# In the dark the keypad does nothing.
tap Button_openkey
expect hidden Panel_keyboard
tap Button_deng1
expect frame Image_dengguan dengguangkai.png
tap Button_openkey
expect visible Panel_keyboard
tap O
tap P
tap E
tap N
expect frame Image_4 nn.png
shot level2-typed.png
tap yes
expect sound sounds/diandui.mp3
expect hidden Image_door
expect hidden Image_1
until outcome 1 within 0.2
wait 1
shot level2-success.png
