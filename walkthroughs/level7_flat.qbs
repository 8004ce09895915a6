# Level 7, a launch only just above the ball: the sideways step is wider than the board, so the
# ball is held at each side in turn and never leaves the board while it climbs and falls into
# the pit.

size 960x540
level 7
until scene Level7 within 2
tap Image_tou+200,1
shot level7-flat-right.png
frames 1
shot level7-flat-left.png
frames 60
shot level7-flat-climbing.png
until outcome 2 within 2
