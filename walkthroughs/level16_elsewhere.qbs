# Level 16: the stone let go anywhere but on the man in the river springs home in 0.2 s, and a
# touch that starts beside the stone never drags it. The man on the bank only jumps in when a
# touch starts on him: the stone dropped on him changes nothing.

level 16
until scene Level16 within 2
wait 0.3

down 0 Image_stone
move 0 Image_tree+0,-60
move 0 Image_tree
shot level16-elsewhere-tree.png
up 0 Image_tree
wait 0.1
shot level16-elsewhere-springing.png
wait 0.15
shot level16-elsewhere-home.png

down 0 Image_stone
move 0 Image_man+-60,0
move 0 Image_man
up 0 Image_man
wait 0.25
expect visible Image_man
expect hidden Image_pazheRen

# Into the river beside him, under the water's surface.
down 0 Image_stone
move 0 Image_waterman+-200,0
move 0 Image_waterman+-200,-100
up 0 Image_waterman+-200,-100
wait 0.25
expect visible Image_waterman

# Beside the stone: it stays where it is.
down 0 Image_stone+70,0
move 0 Image_waterman+0,60
move 0 Image_waterman
move 0 Image_waterman+0,6
expect visible Image_waterman
shot level16-elsewhere-beside.png
up 0 Image_waterman
wait 1
expect scene Level16
expect hidden Image_paRope
