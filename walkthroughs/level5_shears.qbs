# Level 5 lost with the shears: the moment they touch the flower's stem, or the top of the pot,
# the level fails. The touch counts one move late: where the shears stood before the move.

size 1260x540
level 5
until scene Level5 within 2
down 0 Image_changzi
expect sound sounds/btn.mp3
move 0 Image_hua1+150,30
move 0 Image_hua1+70,10
move 0 Image_hua1
expect scene Level5
shot level5-shears-flower.png
move 0 Image_hua1+0,1
until outcome 2 within 0.2
shot level5-shears-flower-lost.png

level 5
until scene Level5 within 2
down 0 Image_changzi
move 0 Image_huapen2+150,42
move 0 Image_huapen2+70,42
move 0 Image_huapen2+0,42
expect scene Level5
shot level5-shears-pot.png
move 0 Image_huapen2+0,43
until outcome 2 within 0.2
