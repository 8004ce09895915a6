# Level 1 lost: Go on the untouched grid. The bridge starts to break 7 s after Go, the persons
# fall at 7.8 s and the failure shows at 8.1 s, long before the first walker (9.3 s away on a
# 16:9 screen) reaches the left edge. On a 4:3 window the walkers get there first and the
# untouched grid wins, so this one is played at 16:9 only.

size 960x540 only
level 1
until scene Level1 within 2
tap Button_go
expect hidden Button_go
wait 7.3
shot level1-collapse.png
wait 0.6
expect sound sounds/falldownscreem.mp3
shot level1-fall.png
wait 0.15
expect scene Level1
until outcome 2 within 0.1
shot level1-failure.png
