# Level 14's stone: it rolls down the slope to the lower left and back up again, never above the
# place it started from; a drag that begins on nothing goes on rolling it. Nothing of it decides
# the level.

level 14
until scene Level14 within 2
wait 0.3

# From the start it rolls only down: a drag to the right leaves it.
swipe Image_stone by 120 0 in 0.4
shot level14-stone-start.png
swipe Image_stone by -260 0 in 0.8
shot level14-stone-down.png

# The last thing touched was the stone: a drag in the empty sky rolls it back up.
swipe 300 440 by 160 0 in 0.5
shot level14-stone-back.png
# Back at the top it goes no higher, however far right the finger goes.
swipe Image_stone by 300 0 in 0.6
shot level14-stone-top.png
expect scene Level14
wait 1
expect scene Level14
