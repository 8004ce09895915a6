# Level 14 solved: the showy sword in the stone is a fake. The plain one stuck in the loose slab
# at the lower right is the real one: the slab is raised by the handle on its upper right, and
# once it stands high enough a tap takes the sword.

level 14
until scene Level14 within 2
expect music sounds/bg14.mp3
wait 0.3
shot level14-start.png

# While the slab lies low, a tap on its sword takes nothing.
tap Image_zhenjian
expect log TouchBegan
expect scene Level14

# Only the handle lifts the slab: a drag from its middle leaves it where it lies.
swipe Image_shanyidong+0,90 by 0 220 in 0.4
expect scene Level14
tap Image_zhenjian
expect scene Level14

# Up by the handle, to within 10 of the window's middle.
swipe Image_shanyidong+75,95 by 0 220 in 0.6
shot level14-raised.png
tap Image_zhenjian
until outcome 1 within 0.5
wait 0.5
shot level14-won.png
