# Level 3 played without the trick: the level cannot be lost, but as long as the stand stays
# at the edge no throw counts. A swipe on it that is too short, or to the left, leaves it
# there, and the next touch is still taken.

size 1120x480
level 3
until scene Level3 within 2
hold Image_hero for 0.6
until visible Image_ball within 1
until hidden Image_ball within 3
hold Image_hero for 1.2
until visible Image_ball within 1
until hidden Image_ball within 3
hold Image_hero for 2
until visible Image_ball within 1
wait 0.1
shot level3-far-wide.png
until hidden Image_ball within 3
expect frame Image_number number5.png

swipe Image_jia by 60 0 in 0.3
expect sound sounds/shootball.mp3
swipe Image_jia by -40 0 in 0.3
wait 1.2
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number5.png
expect scene Level3
shot level3-still-far.png
