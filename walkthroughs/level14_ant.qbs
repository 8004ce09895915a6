# Level 14's ant and climber: with the stone rolled off it, the glove held on the ant wears it
# away in 5.1 s, and holding the climber sends the glove behind the mountain until he is let go.
# Neither decides the level.

level 14
until scene Level14 within 2
wait 0.3
swipe Image_stone by -150 0 in 0.5

# The glove goes in low, under the sword's tip, and comes up onto the ant.
down 0 Image_shoutao
move 0 Image_shoutao+120,-30
move 0 Image_shoutao+120,-20
move 0 Image_mayi+0,-70
move 0 Image_mayi+0,-52
move 0 Image_mayi+0,-52
wait 2.5
shot level14-ant-fading.png
until hidden Image_mayi within 2.7
shot level14-ant-gone.png
up 0 Image_shoutao
expect scene Level14

# The glove is taken off the summit down the right of the stone, then the climber is held.
swipe Image_shoutao by 60 -100 in 0.5
down 0 Image_ren
move 0 Image_ren+4,0
shot level14-ant-behind.png
up 0 Image_ren
shot level14-ant-front.png
expect scene Level14
