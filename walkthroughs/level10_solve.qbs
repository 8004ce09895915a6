# Level 10 solved: the figure walked right up to the bin and the bin tapped; the figure hides
# in it, the zombies pass the bin and meet, fall in love, and the level is won.

size 960x540
level 10
until scene Level10 within 2
expect music sounds/bg10.mp3
expect frame Image_man NanZombie1.png
expect hidden Image_heart
shot level10-start.png

# Tapped from afar the bin does nothing.
tap Image_yincang
expect visible Image_ren
expect frame Image_yincang lv10_bin.png

hold Image_right for 1
expect frame Image_ren renRight.png
shot level10-at-bin.png
tap Image_yincang
expect hidden Image_ren
expect frame Image_yincang backBei1.png
wait 3
shot level10-passing.png
until frame Image_woman loveNvZombie.png within 8
expect frame Image_man loveNanZombie.png
expect visible Image_heart
wait 0.6
shot level10-love.png
expect scene Level10
until outcome 1 within 2
shot level10-success.png
