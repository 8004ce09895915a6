# Level 6, the scissors: dragged onto the reader's paper they cut it down its fold and he looks
# out, astonished. Nothing else follows: the level goes on. A touch on the grass afterwards
# drags the scissors again from where they lie, and the snore can still be held to win.

size 1260x540
level 6
until scene Level6 within 2
wait 0.5
shot level6-paper-start.png
down 0 Image_jiandao
move 0 Image_jiandao+-150,40
expect frame Image_kanbaozhi ren1baozhi1.png
move 0 Image_kanbaozhi+10,-40
expect frame Image_kanbaozhi ren1baozhi2.png
up 0 Image_kanbaozhi+10,-40
shot level6-paper-cut.png
wait 4
expect scene Level6
expect frame Image_kanbaozhi ren1baozhi2.png

# The scissors stay the thing dragged: a touch on nothing moves them on from there.
down 0 800 250
move 0 1000 250
up 0 1000 250
shot level6-paper-moved-on.png
expect scene Level6

hold Image_fuhao for 3.1
until outcome 1 within 0.5
