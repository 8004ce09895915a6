# Level 7 solved: below the blue ball's height a touch launches nothing (on the trapdoor it
# slides the planks); a touch straight above it sends it straight up, through the shield, into
# the pink ball. The success overlay follows 1.2 s after they meet.

size 960x540
level 7
until scene Level7 within 2
expect music sounds/bg3.mp3
expect visible Image_baohu
expect visible Image_tou1
wait 0.5
shot level7-start.png

# The trapdoor lies below the ball's height: a drag on it slides the planks and launches nothing.
swipe Image_banzuo by 70 0 in 0.3
expect log TouchBegan
expect log TouchMoved
expect log TouchEnded
shot level7-slid.png
# A new drag starts from where the planks were built, so a touch that barely moves puts them back.
swipe Image_banzuo by 0 0 in 0.1
tap Image_kuang+-170,-60
wait 0.5
expect visible Image_tou
expect visible Image_baohu
expect scene Level7

# Straight up: the shield breaks on the way and the two balls meet.
tap Image_tou+0,120
expect sound sounds/btn.mp3
frames 22
expect hidden Image_baohu
shot level7-rising.png
until log SUCCESS within 1
expect hidden Image_tou
expect hidden Image_tou1
shot level7-met.png
wait 1.1
expect scene Level7
until outcome 1 within 0.2
wait 0.5
shot level7-success.png
