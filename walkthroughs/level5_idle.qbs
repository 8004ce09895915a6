# Level 5 lost by doing nothing: the flower withers a stage at 5.5, 6.7, 7.9 and 9.1 s, and the
# level fails at 10.3 s, when it would wither a fifth time. Started straight away, nothing
# plays: the level has no music of its own.

size 1024x768
level 5
until scene Level5 within 2
expect no music
wait 5.4
expect frame Image_hua2 l5_bloom.png
wait 0.2
expect frame Image_hua2 kusi1.png
shot level5-idle-stage1.png
wait 1.2
expect frame Image_hua2 kusi2.png
shot level5-idle-stage2.png
wait 1.2
expect frame Image_hua2 kusi3.png
shot level5-idle-stage3.png
wait 1.2
expect frame Image_hua2 kusi4.png
shot level5-idle-stage4.png
wait 1
expect scene Level5
until outcome 2 within 0.3
shot level5-idle-lost.png
