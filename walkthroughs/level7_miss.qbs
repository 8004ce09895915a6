# Level 7 lost: a launch at 45 degrees to either side climbs past the shield, turns at the
# ceiling and the side wall, and drops into the pit beside the trapdoor. The failure overlay
# comes the moment the ball is through the bottom.

size 960x540
level 7
until scene Level7 within 2
tap Image_tou+100,100
expect sound sounds/btn.mp3
frames 24
shot level7-miss-climb.png
frames 26
shot level7-miss-turned.png
frames 38
expect scene Level7
expect visible Image_baohu
shot level7-miss-falling.png
until outcome 2 within 0.5
wait 0.5
shot level7-miss-fail.png

# The same to the left.
level 7
until scene Level7 within 2
tap Image_tou+-100,100
frames 50
shot level7-miss-left.png
until outcome 2 within 1.5
