# Level 15 solved: the grandma pushed half out of the window frees the socket behind her; a tap
# on it plugs the television in (channel 1), a tap on its right half turns it to channel 2, and
# the set dragged down onto the child settles on his hands and wins.

level 15
until scene Level15 within 2
expect music sounds/bg15.mp3
expect frame Image_tv l15_tvoff.png
wait 1.2
shot level15-start.png

# Unplugged, the set takes no taps.
tap Image_tv+30,0
expect frame Image_tv l15_tvoff.png

# The socket is still behind her: a tap there takes hold of the grandma instead.
tap Image_chazuo
expect frame Image_tv l15_tvoff.png
swipe Image_ren3+-30,0 by 70 0 in 0.4
expect log TouchBegan
expect log TouchEnded
shot level15-socket-free.png

tap Image_chazuo
expect frame Image_tv tv1.png
shot level15-plugged.png

tap Image_tv+30,0
expect frame Image_tv tv2.png
shot level15-channel2.png

down 0 Image_tv
move 0 Image_tv+0,-30
shot level15-lowering.png
move 0 Image_tv+0,-60
move 0 Image_tv+0,-90
up 0 Image_tv
wait 0.3
shot level15-gliding.png
expect frame Image_tv tv2.png
wait 0.6
shot level15-settled.png
expect scene Level15
until outcome 1 within 1
shot level15-solved.png
