# Level 13 left alone: the bus drives over the cracked piece of road, tips over its far edge
# and falls into the gorge; the failure follows a second after it has left the window.

level 13
until scene Level13 within 2
wait 0.5
shot level13-fall-start.png
until message level within 1
expect sound sounds/drive_car.mp3
wait 3.4
shot level13-fall-on-piece.png
wait 3.3
shot level13-fall-tipping.png
wait 1.1
shot level13-fall-falling.png
expect scene Level13
until outcome 2 within 6
shot level13-fall-failed.png
