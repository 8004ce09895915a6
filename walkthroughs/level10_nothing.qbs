# Level 10 lost by doing nothing: the zombies shuffle in from both ends of the street, and the
# man reaches the figure standing between them before the walk is over.

size 960x540
level 10
until scene Level10 within 2
wait 3
shot level10-nothing-closing.png
expect visible Image_ren
until outcome 2 within 8
shot level10-nothing-failure.png
