# Level 11 solved: the start button sets the bus off and is dragged up off the pause button in
# the same move; the tree is lifted out of the road; the bus is stopped short of the bomb, waits
# out the blast, and the start button sends it on to the end of the road.

level 11
until scene Level11 within 2
expect visible Image_bomb
expect hidden Image_huohua
wait 0.6
shot level11-start.png

swipe Image_btnStart by 0 110 in 0.3
expect sound sounds/btn.mp3
expect sound sounds/drive_car.mp3
expect log TouchBegan
expect log TouchEnded
swipe Image_tree by 0 140 in 0.3
wait 1
shot level11-tree-up.png

# Past the tree, the pause button that the start button hid stops the bus.
wait 2.6
tap Image_btnPause
expect sound sounds/btn.mp3
shot level11-paused.png

until visible Image_huohua within 9
expect sound sounds/boom.mp3
expect hidden Image_bomb
wait 0.4
shot level11-blast.png
until hidden Image_huohua within 1.2
expect scene Level11

tap Image_btnStart
expect sound sounds/drive_car.mp3
wait 1
shot level11-on-again.png
until outcome 1 within 15
wait 0.5
shot level11-success.png
