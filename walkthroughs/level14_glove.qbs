# Level 14 lost with the glove: swept from its ledge across the fake sword, further than 100 from
# where the finger went down, it pulls the sword out and the level is lost.

level 14
until scene Level14 within 2
wait 0.3
shot level14-glove-start.png

drag Image_shoutao to Image_jia in 0.6
until outcome 2 within 0.5
wait 0.5
shot level14-glove-lost.png
