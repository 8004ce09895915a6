# Level 13 too late: the stone is broken, but its half is laid on the piece only once the bus
# has passed the point of no return. The half slides back to the stone's place and the bus
# drives on and falls.

level 13
until scene Level13 within 2
tap Image_stone
tap Image_stone
tap Image_stone
tap Image_stone
expect visible Image_stoneright
until message level within 1.2
wait 5
shot level13-late-past.png
drag Image_stoneright to Image_tafangkuai+-80,125 in 0.4
wait 0.3
shot level13-late-sliding.png
wait 0.6
shot level13-late-home.png
expect visible Image_stoneright
expect scene Level13
until outcome 2 within 6
shot level13-late-failed.png
