# Level 14 lost by pulling the fake sword. Stuck in the stone it cannot be taken hold of; with the
# stone rolled away it comes out, springs back after a pull of 100 and loses the level as soon as
# it is pulled further.

level 14
until scene Level14 within 2
wait 0.3

# The stone holds it: the pull moves nothing.
swipe Image_jia by 0 150 in 0.4
expect scene Level14
shot level14-sword-stuck.png

swipe Image_stone by -150 0 in 0.5
shot level14-sword-free.png

# Exactly 100 up is not yet out: it springs back.
down 0 Image_jia
move 0 Image_jia+0,50
move 0 Image_jia+0,50
shot level14-sword-pulled.png
up 0 Image_jia
wait 0.4
expect scene Level14

# Further than 100 loses at once.
swipe Image_jia by 0 140 in 0.5
until outcome 2 within 0.5
wait 0.5
shot level14-sword-lost.png
