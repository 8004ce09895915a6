# Level 6 lost: the stone dragged onto the sleeper's head wakes him. His snore bubble is gone,
# the music stops, the hit sounds, and 3 s after the hit the level fails.

size 1024x768
level 6
until scene Level6 within 2
expect music sounds/bg6.mp3
wait 0.5
down 0 Image_stone
move 0 Image_stone+60,80
shot level6-stone-lifted.png
move 0 Image_shuijiao+-30,50
expect sound sounds/beida.mp3
expect no music
expect hidden Image_fuhao
expect frame Image_shuijiao ren2xing.png
shot level6-woken.png

# Further overlaps wake him no more; he stays awake while the countdown runs.
move 0 Image_shuijiao+-40,70
up 0 Image_shuijiao+-40,70
wait 1
expect frame Image_shuijiao ren2xing.png
wait 1.8
expect scene Level6
until outcome 2 within 0.3
shot level6-failed.png
