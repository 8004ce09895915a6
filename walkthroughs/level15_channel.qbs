# Level 15 lost by the channel: plugged in, the set shows channel 1; its left half never goes
# below 1, and dragged onto the child at channel 1 it only moves. The right half turns it to 2
# and then to 3, the ghost's channel: the friends take fright and the level is lost 1.2 s later.

size 1260x540
level 15
until scene Level15 within 2
wait 0.5
swipe Image_ren3+-40,0 by 80 0 in 0.4
tap Image_chazuo
expect frame Image_tv tv1.png

tap Image_tv+-30,0
expect frame Image_tv tv1.png

# At channel 1 the set goes down onto the child and stays where it is let go.
drag Image_tv to Image_tv+0,-120 in 0.4
wait 1.6
expect scene Level15
expect frame Image_tv tv1.png
shot level15-channel1-on-child.png

tap Image_tv+30,0
expect frame Image_tv tv2.png
tap Image_tv+-30,0
expect frame Image_tv tv1.png
tap Image_tv+30,0
expect frame Image_tv tv2.png
tap Image_tv+30,0
expect frame Image_tv tv3.png
expect sound sounds/guihun.mp3
expect frame Image_pangzi panzixia.png
expect frame Image_souzi souzidia.png
shot level15-channel3.png

# Nothing more is taken: the set stays on channel 3.
tap Image_tv+-30,0
expect frame Image_tv tv3.png
expect scene Level15
until outcome 2 within 1.2
shot level15-channel-failed.png
