# Level 7 won the other way: a flat launch to the right comes back off the wall into the side of
# the shield and breaks it, then heads down and away. With the shield gone the pink ball can be
# dragged, and dropped into the path it meets the blue one.

size 960x540
level 7
until scene Level7 within 2
tap Image_tou+300,100
until hidden Image_baohu within 1
shot level7-goal-broken.png
drag Image_tou1 to Image_kuang+12,-9 in 0.25
expect visible Image_tou1
shot level7-goal-dropped.png
until log SUCCESS within 1
expect hidden Image_tou
wait 1.1
expect scene Level7
until outcome 1 within 0.2
wait 0.5
shot level7-goal-success.png
