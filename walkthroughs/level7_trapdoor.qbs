# Level 7 lost after the shield: a launch that breaks the shield but misses the pink ball comes
# down on the trapdoor, which swings open about its hinges, and the ball drops into the pit.

size 960x540
level 7
until scene Level7 within 2
tap Image_tou+240,100
until hidden Image_baohu within 1
shot level7-trapdoor-broken.png
frames 41
expect scene Level7
shot level7-trapdoor-swinging.png
until outcome 2 within 0.5
wait 0.5
shot level7-trapdoor-fail.png
