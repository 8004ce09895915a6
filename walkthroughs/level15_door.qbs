# Level 15 lost by the door: while the young man stands before it, a touch on the door takes
# him; pushed aside, he uncovers it, and a tap on the door opens it on a ghost. The friends take
# fright, the breathing stops, and the level is lost 1.2 s later.

size 1024x768
level 15
until scene Level15 within 2
wait 1.1
expect frame Image_pangzi panzihuxi1.png
wait 0.15
expect frame Image_pangzi panzihuxi2.png
expect frame Image_souzi souzihuxi2.png

# Where he covers the door, the door stays shut.
tap Image_door
expect frame Image_door l15_door.png
swipe Image_ren1 by -90 0 in 0.4
shot level15-door-uncovered.png

tap Image_door+20,0
expect frame Image_door opendoor.png
expect sound sounds/guihun.mp3
expect frame Image_pangzi panzixia.png
expect frame Image_souzi souzidia.png
shot level15-door-opened.png

# The breathing has stopped, and every later touch is refused.
wait 0.6
expect frame Image_pangzi panzixia.png
swipe Image_ren3+-30,0 by 70 0 in 0.3
shot level15-door-refused.png
expect scene Level15
until outcome 2 within 0.7
shot level15-door-failed.png
