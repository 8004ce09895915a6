# Level 4 solved: the warning sign flicked off the slide, the start, then a steady tilt to the
# left. Readings before the glide do nothing; once the hero glides they carry him onto the
# left ledge, more with every frame he has glided.

size 960x540
level 4
until scene Level4 within 2
expect music sounds/bg4.mp3
expect visible Image_xiaoxin
expect frame Image_rightSnow right_snow0.png
shot level4-waiting.png
swipe Image_xiaoxin by -150 80 in 0.2
wait 0.2
shot level4-flick.png
until hidden Image_xiaoxin within 1
tap Button_start
expect hidden Button_start
wait 0.8
shot level4-slide.png
accel -0.45 0 -0.9 for 1.2
until outcome 1 within 0.1
shot level4-success.png
