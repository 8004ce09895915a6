# Level 11 lost on the tree: the bus is started and left alone, drives into the tree standing in
# the road, crumples, and the failure overlay follows a second after the crash.

level 11
until scene Level11 within 2
tap Image_btnStart
expect sound sounds/drive_car.mp3
expect frame Image_car busmove1.png
wait 1
shot level11-tree-driving.png
until frame Image_car buscollision1.png within 5
shot level11-tree-crash.png
until frame Image_car buscollision5.png within 1
shot level11-tree-crumpled.png
expect scene Level11
# Refused from the crash on: a touch on the tree lifts nothing and claims nothing.
swipe Image_tree by 0 140 in 0.3
expect log TouchBegan
until outcome 2 within 1.6
wait 0.5
shot level11-tree-failure.png
