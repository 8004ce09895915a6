# Level 9 solved: the axe and the stone are lifted off the stand, the stand is dragged onto the
# crossbow, which then stands mounted, and its shot flies straight up into the target.

size 960x540
level 9
until scene Level9 within 2
expect visible Image_nu
expect hidden Image_nu1
expect hidden Image_nujia
expect frame Image_bazi bazi0.png
wait 0.5
shot level9-start.png

# The axe turns in the hand as it is picked up; it goes to the grass above the pile.
drag Image_futou to Image_futou+0,190 in 0.5
expect log TouchBegan
expect log TouchEnded
drag Image_stone to Image_stone+0,60 in 0.4
shot level9-cleared.png

# The stand mounts the moment it touches the crossbow's middle.
drag Image_xiaojia to Image_nu in 0.6
expect hidden Image_xiaojia
expect hidden Image_nu
expect visible Image_nu1
expect visible Image_nujia
shot level9-mounted.png

tap Button_shoot
expect sound sounds/shoot.mp3
wait 0.25
shot level9-mounted-flight.png
wait 0.4
expect frame Image_bazi bazi0.png
shot level9-hit.png
until outcome 1 within 1.2
shot level9-won.png
