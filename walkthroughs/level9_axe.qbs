# Level 9 lost: the axe is dragged into the target's front leg; the target breaks in five
# frames and the failure overlay follows 1.2 s later.

size 1260x540
level 9
until scene Level9 within 2
wait 0.3
drag Image_futou to Image_bazi+14,-48 in 0.6
until frame Image_bazi bazi2.png within 0.5
shot level9-axe-break.png
until frame Image_bazi bazi5.png within 0.5
shot level9-axe-broken.png
expect scene Level9
until outcome 2 within 1.5
shot level9-axe-lost.png
