# Level 10 with the figure walked off the screen. Visible, it cannot leave the street without
# walking through a zombie, which come from both ends; hidden in the bin it stays hidden, walks
# through the woman unharmed and off the right edge, and the level is won when the walk ends.

size 1024x768
level 10
until scene Level10 within 2
hold Image_right for 1
tap Image_yincang
expect hidden Image_ren
hold Image_right for 1.5
expect log TouchEnded
shot level10-offscreen-through.png
hold Image_right for 2
expect hidden Image_ren
expect frame Image_yincang backBei1.png
shot level10-offscreen-gone.png
until frame Image_woman loveNvZombie.png within 9
until outcome 1 within 2.5
shot level10-offscreen-success.png
