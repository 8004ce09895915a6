# Level 16 lost: the man on the bank, touched, jumps in after the man in the river, who drags him
# under. The rope can no longer be thrown: the man in the river is gone from where the stone
# would reach him. The pair drift left and sink faster each tick; the level is lost as soon as
# the rescuer's middle is below the window.

level 16
until scene Level16 within 2
wait 0.5
tap Image_man
expect log TouchBegan
expect log TouchEnded
expect hidden Image_man
expect hidden Image_waterman
expect visible Image_pazheRen
expect visible Image_beila
wait 0.2
shot level16-fall-jumped.png

# The stone dragged onto the pair and let go springs home: no rope.
down 0 Image_stone
move 0 Image_beila+0,40
move 0 Image_beila
move 0 Image_beila+0,-10
up 0 Image_beila+0,-10
expect hidden Image_paRope
wait 0.2
shot level16-fall-sinking.png
expect scene Level16
until outcome 2 within 1.5
shot level16-fall-lost.png
