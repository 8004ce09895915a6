# Level 5 kept going with water on the pot: held there, the can turns the withering back a
# stage a tick and holds the flower at the first stage for as long as it pours. Lifted, the
# withering starts again from there: the next stage 5.5 s later, the failure 9.1 s later.

size 960x540
level 5
until scene Level5 within 2
until frame Image_hua2 kusi2.png within 7.5
shot level5-pot-withered.png

down 0 Image_huasa
move 0 Image_huapen2+200,80
move 0 Image_huapen2+90,90
move 0 Image_huapen2+60,100
move 0 Image_huapen2+60,100
expect visible Image_shui
wait 1.3
expect frame Image_hua2 kusi1.png
shot level5-pot-watering.png
wait 10.7
expect scene Level5
expect frame Image_hua2 kusi1.png
shot level5-pot-held.png

up 0 Image_huapen2+60,100
expect hidden Image_shui
wait 5.4
expect frame Image_hua2 kusi1.png
wait 0.2
expect frame Image_hua2 kusi2.png
wait 1.2
expect frame Image_hua2 kusi3.png
wait 1.2
expect frame Image_hua2 kusi4.png
wait 0.9
expect scene Level5
until outcome 2 within 0.4
shot level5-pot-lost.png
