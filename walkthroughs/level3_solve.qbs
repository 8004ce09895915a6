# Level 3 solved: a throw at the stand by the edge flies past; a swipe rolls the stand to the
# middle, and then five charged throws drop into its basket, the fifth one winning.

size 960x540
level 3
until scene Level3 within 2
expect music sounds/bg3.mp3
expect frame Image_number number5.png
expect hidden Image_ball
wait 0.5
shot level3-start.png

# While the stand waits at the edge the ball flies off the screen and counts for nothing.
hold Image_hero for 1
until visible Image_ball within 1
wait 0.2
shot level3-past.png
until hidden Image_ball within 3
expect frame Image_number number5.png

# A swipe that starts on the stand and runs 150 to the right rolls it to the middle.
swipe Image_jia by 150 0 in 0.3
expect sound sounds/shootball.mp3
wait 1.1
shot level3-moved.png

hold Image_hero for 1.5
until visible Image_ball within 1
wait 0.2
shot level3-basket.png
until hidden Image_ball within 3
expect frame Image_number number4.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number3.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number2.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number1.png
expect scene Level3
hold Image_hero for 1
until visible Image_ball within 1
until outcome 1 within 3
wait 0.5
shot level3-success.png
