# Level 13 made worse: the whole stone dropped on the cracked piece makes the piece give way at
# once, so the bus drives off the broken road sooner and falls. The stone has left its place,
# where alone taps count, so it can no longer be broken and no half can save the bus: the taps
# on it where it lies count for nothing and sink nothing further.

level 13
until scene Level13 within 2
# The touch that picks the stone up is a tap at its place, and counts.
drag Image_stone to Image_tafangkuai+0,125 in 0.4
expect log needClickCount =3
wait 0.3
shot level13-stone-sinking.png
wait 0.6
shot level13-stone-sunk.png

# Where it lies now the taps are taken but count for nothing.
tap Image_stone
expect log needClickCount =3
tap Image_stone
expect log needClickCount =3
tap Image_stone
tap Image_stone
expect log needClickCount =3
expect visible Image_stone
expect hidden Image_stoneleft
expect hidden Image_stoneright
wait 0.5
shot level13-stone-tapped.png

until message level within 1
wait 3.3
shot level13-stone-gap.png
wait 1
shot level13-stone-falling.png
expect scene Level13
until outcome 2 within 5
shot level13-stone-failed.png
