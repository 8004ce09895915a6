# Level 10 lost by walking the figure into a zombie: the touch loses at once, long before the
# walk is over.

size 960x540
level 10
until scene Level10 within 2
down 0 Image_left
expect log TouchBegan
expect frame Image_ren renLeft.png
wait 0.6
shot level10-walkinto-walking.png
until outcome 2 within 1.5
shot level10-walkinto-failure.png
up 0 84 58
