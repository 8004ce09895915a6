# Level 13's warning sign: a long drag flicks it off the piece, spinning, and it is hidden where
# it lands. It takes no part in the outcome: a half of the stone still stops the bus.

level 13
until scene Level13 within 2
expect visible Image_tishi
swipe Image_tishi by -150 80 in 0.2
wait 0.15
shot level13-sign-flying.png
until hidden Image_tishi within 1
shot level13-sign-gone.png

tap Image_stone
tap Image_stone
tap Image_stone
tap Image_stone
expect log needClickCount =0
drag Image_stoneleft to Image_tafangkuai+-60,125 in 0.4
shot level13-sign-half-laid.png
until outcome 1 within 3
