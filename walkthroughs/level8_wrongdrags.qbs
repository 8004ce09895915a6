# Level 8: only a pull downwards from the hose at his boot frees it. The same spot dragged up or
# sideways, a drag that starts on his belly, and a pull of exactly the pull distance do nothing.

size 960x540
level 8
until scene Level8 within 2
swipe Image_ren+60,-135 by 0 120 in 0.3
expect log ren...........
swipe Image_ren+60,-135 by 120 0 in 0.3
expect log ren...........
swipe Image_ren+60,-135 by -120 0 in 0.3
expect log ren...........
swipe Image_ren+0,-60 by 0 -100 in 0.3
swipe Image_ren+60,-105 by 0 -50 in 0.3
expect log offsety=-50.000000
wait 0.3
shot level8-wrongdrags.png
wait 3
expect scene Level8
expect visible Image_fire
expect music sounds/bg8.mp3
