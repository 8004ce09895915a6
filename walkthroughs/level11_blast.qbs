# Level 11 lost in the blast: the tree is lifted out of the road, but the bus drives on without
# a stop, and 12 s after the start the bomb goes off right in front of it.

level 11
until scene Level11 within 2
tap Image_btnStart
swipe Image_tree by 0 140 in 0.3
expect sound sounds/drive_car.mp3
until visible Image_huohua within 12
expect sound sounds/boom.mp3
shot level11-blast-boom.png
until frame Image_car buscollision3.png within 1.2
shot level11-blast-crash.png
expect visible Image_huohua
until outcome 2 within 2
wait 0.5
shot level11-blast-failure.png
