# Level 4 lost: started with the warning sign still on the slide. The ledge crumbles from
# 0.4 s on, the sign drops at 0.8 s and the hero falls off the bottom of the screen.

size 960x540
level 4
until scene Level4 within 2
tap Button_start
expect hidden Button_start
until frame Image_rightSnow right_snow1.png within 0.45
until frame Image_rightSnow right_snow4.png within 0.35
wait 0.1
shot level4-crumbled.png
until outcome 2 within 1
shot level4-fallen.png
