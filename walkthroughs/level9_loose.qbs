# Level 9 shot loose: the leaning crossbow's arrow tumbles off to one side and comes back 1.5 s
# later, and nothing else happens. The stand stays stuck under the axe and the stone: a drag
# that starts on its leg moves nothing.

size 1024x768
level 9
until scene Level9 within 2
# The level brings no music of its own.
expect no music
wait 0.3
tap Button_shoot
expect sound sounds/shoot.mp3
wait 0.3
shot level9-loose-flight.png
wait 0.4
shot level9-loose-out.png
until frame Image_nu nu1.png within 1
wait 1
expect scene Level9
expect visible Image_nu
expect hidden Image_nu1
expect frame Image_bazi bazi0.png

# A second shot goes off on its own way.
tap Button_shoot
expect sound sounds/shoot.mp3
wait 0.6
shot level9-loose-again.png
wait 1.2
expect scene Level9

# The stand's leg under the axe: the stand does not come.
drag Image_xiaojia+0,-40 to Image_nu in 0.5
expect visible Image_xiaojia
expect visible Image_nu
expect hidden Image_nujia
wait 2
expect scene Level9
shot level9-loose-still.png
