# Level 1 solved in two swaps: column 1's top and middle persons trade places and the top row
# (three blue) vanishes; then column 1's middle and bottom persons trade and the bottom row
# (three coral) vanishes. Only the middle row is left, so the bridge holds.

size 960x540
level 1
until scene Level1 within 2
expect music sounds/bg1.mp3
shot level1-start.png
tap person_1_0
tap person_1_1
wait 0.4
tap person_1_1
tap person_1_2
wait 0.4
expect visible person_0_1
expect visible person_1_1
expect visible person_2_1
shot level1-middle-row.png
tap Button_go
expect hidden Button_go
expect frame person_1_1 ren1walk1.png
wait 4
shot level1-walking.png
# The walker of column 0 starts at W - 3 x 52 and walks 75 units a second: 9.3 s at 16:9,
# longer on a wider window.
until outcome 1 within 12
shot level1-success.png
