# Level 16 solved: the stone dragged onto the man in the river throws its rope over the tree's
# bough. The rope goes over on the move after the one that brought the stone onto him; he climbs
# for 80 ticks of 0.15 s (the rope rising 30 after 40), comes ashore and the level is won 0.8 s
# after that, 12.8 s after the rope went over.

level 16
until scene Level16 within 2
expect visible Image_waterman
expect hidden Image_paRope
wait 0.5
shot level16-start.png

down 0 Image_stone
expect log TouchBegan
move 0 Image_waterman+-200,100
move 0 Image_waterman
# Over him now, but judged by where it was before this move: nothing yet.
expect visible Image_waterman
shot level16-over-him.png
move 0 Image_waterman+0,6
expect hidden Image_waterman
expect visible Image_paRope
expect frame Image_paRope pashengzi1.png
wait 0.3
shot level16-rope.png
# Hanging on the rope, the stone no longer follows the finger, nor springs home when let go.
move 0 Image_man
up 0 Image_man
expect log TouchEnded
wait 0.5
expect visible Image_paRope
shot level16-climbing.png

# The rope rises at tick 40 (6 s) and the man comes ashore at tick 80 (12 s).
wait 5.3
shot level16-risen.png
wait 5.8
expect visible Image_paRope
expect hidden Image_shangan
until visible Image_shangan within 0.2
expect hidden Image_paRope
shot level16-ashore.png
wait 0.7
expect scene Level16
until outcome 1 within 0.2
expect store Level17 1
shot level16-solved.png
