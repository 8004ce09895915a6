# Level 8: the stones only make the fire smaller while they lie on it (the big one by a fifth,
# the small one by a tenth, both to 0.7), and it grows back when they are taken off. The pail
# vanishes in the flames. None of it puts the fire out.

size 960x540
level 8
until scene Level8 within 2
# Low on the flames and a little to the right: it still lies across the fire's centre line.
drag Image_stonebig to Image_fire+18,-40 in 0.4
wait 0.6
shot level8-bigstone.png
# The small one beside it on the brim.
drag Image_stonesmall to Image_fire+-16,-50 in 0.4
wait 0.6
shot level8-bothstones.png
expect visible Image_fire
expect music sounds/bg8.mp3

# The big one lies over the small one and comes off first.
drag Image_stonebig to 620 300 in 0.4
drag Image_stonesmall to 700 300 in 0.4
wait 0.6
shot level8-stonesoff.png

drag Image_6 to Image_fire in 0.4
expect hidden Image_6
wait 0.3
shot level8-pail.png
expect visible Image_fire
expect scene Level8
wait 3
expect scene Level8
expect music sounds/bg8.mp3
