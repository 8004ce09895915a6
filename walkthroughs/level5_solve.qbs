# Level 5 solved: the trick is to pour the watering can over the sun. A first try that lets go
# too soon puts nothing out; 3.2 s of water without letting go puts the sun out and wins.

size 960x540
level 5
until scene Level5 within 2
expect frame Image_hua2 l5_bloom.png
expect hidden Image_shui
wait 0.5
shot level5-start.png

# Picked up, the can pours on the sun; let go too soon, the sun stays and the can glides home.
down 0 Image_huasa
expect sound sounds/btn.mp3
move 0 Image_sun+0,-180
move 0 Image_sun+0,-90
move 0 Image_sun
move 0 Image_sun
expect visible Image_shui
wait 0.6
shot level5-sun-pouring.png
up 0 Image_sun
expect hidden Image_shui
wait 0.7
expect scene Level5
expect visible Image_sun

# Held this time: the sun goes out 3.2 s after the can first reached it.
down 0 Image_huasa
move 0 Image_sun+0,-180
move 0 Image_sun+0,-90
move 0 Image_sun
move 0 Image_sun
wait 3.1
expect scene Level5
expect visible Image_sun
until hidden Image_sun within 0.3
until outcome 1 within 1
shot level5-solved.png
