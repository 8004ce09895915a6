# Level 6 solved: the sleeper snores in his lounger. A tap on the snore bubble, or a hold that
# lifts too soon, does nothing; a finger held on it for 3 s stops the snore and wins.

size 960x540
level 6
until scene Level6 within 2
expect music sounds/bg6.mp3
expect frame Image_kanbaozhi ren1baozhi1.png
wait 0.5
shot level6-start.png
until frame Image_fuhao shuijiao3.png within 3
shot level6-snoring.png

tap Image_fuhao
wait 3.2
expect scene Level6

down 0 Image_fuhao
wait 2
up 0 Image_fuhao
wait 1.5
expect scene Level6

down 0 Image_fuhao
wait 1.5
shot level6-holding.png
wait 1.45
expect scene Level6
until outcome 1 within 0.3
shot level6-solved.png
