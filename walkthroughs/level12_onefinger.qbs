# Level 12 with one finger: a drag right across the stage, however far, leaves the singer in
# her sputtering light and the crowd looking away.

size 960x540
level 12
until scene Level12 within 2
drag 20 240 to 830 200 in 0.6
swipe Image_hero by 0 -200 in 0.4
wait 0.2
shot level12-onefinger.png
wait 2.5
expect scene Level12
until frame Image_deng pandeng3.png within 0.4
until frame Image_hero fatren4.png within 0.4
until frame Image_rightMan rightguanzhong4.png within 0.4
