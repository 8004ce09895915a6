# Level 8 solved: the gardener stands on his own hose. Pulled down from under his boot, it sets
# his spray gun going on his burning hat; the fire goes out frame by frame and the level is won.

size 960x540
level 8
until scene Level8 within 2
expect music sounds/bg8.mp3
expect visible Image_fire
wait 0.35
shot level8-start.png

# Down from the hose beside his right boot, well past the pull distance.
down 0 Image_ren+60,-105
expect log ren...........
move 0 Image_ren+60,-125
move 0 Image_ren+60,-145
expect scene Level8
move 0 Image_ren+60,-165
expect log offsety=-60.000000
expect sound sounds/jianxiao.mp3
expect no music
expect frame Image_ren rensaniao.png
up 0 Image_ren+60,-165
expect log TouchEnded
until frame Image_fire miehuo2.png within 0.3
shot level8-spray.png
until frame Image_fire miehuo4.png within 0.3
shot level8-steam.png
until hidden Image_fire within 0.3
expect scene Level8
wait 0.3
shot level8-out.png
until outcome 1 within 1.2
expect no music
wait 0.5
shot level8-success.png
