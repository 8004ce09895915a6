# Level 13 solved: four taps break the stone where it lies, and the right half laid on the
# cracked piece of road stops the bus before it gets there.

level 13
until scene Level13 within 2
wait 0.3
shot level13-start.png

tap Image_stone
expect log TouchBegan
expect log needClickCount =3
expect log TouchEnded
tap Image_stone
tap Image_stone
expect log needClickCount =1
expect visible Image_stone
expect hidden Image_stoneright
tap Image_stone
expect log needClickCount =0
expect hidden Image_stone
expect visible Image_stoneleft
expect visible Image_stoneright
shot level13-broken.png

# The bus sets off 1.2 s after the start; laid well before it reaches the piece.
wait 1.5
shot level13-driving.png
# Dropped on the road where it crosses the piece: the half only has to touch the piece.
drag Image_stoneright to Image_tafangkuai+-80,125 in 0.4
wait 0.2
shot level13-half-laid.png
wait 0.9
shot level13-stopped.png
expect scene Level13
until outcome 1 within 0.5
shot level13-solved.png
