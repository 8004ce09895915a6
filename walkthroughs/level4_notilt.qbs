# Level 4 lost: the sign flicked away and the start, but the device held still. The hero
# glides to a stop short of the left ledge and sinks below the screen.

size 960x540
level 4
until scene Level4 within 2
swipe Image_xiaoxin by 160 -40 in 0.2
until hidden Image_xiaoxin within 1
tap Button_start
wait 1.6
shot level4-glide.png
expect frame Image_rightSnow right_snow0.png
until outcome 2 within 2
shot level4-sunk.png
