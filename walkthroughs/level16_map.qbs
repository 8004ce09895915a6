# The last level from the map: slot 16 opens level 16, and "next" on its success overlay goes
# back to the map, there being no level after it.

store-bool _IS_LOCKed true
store Level16 1
store Page 4
boot
until scene MainMenu within 5
tap Button_play
until scene LevelWorld within 1
expect visible level16
wait 0.5
shot level16-map-slot.png
tap level16
until scene Level16 within 1

down 0 Image_stone
move 0 Image_waterman
move 0 Image_waterman+0,6
up 0 Image_paRope
until outcome 1 within 13
expect store Level17 1
tap Button_next
until scene LevelWorld within 1
expect store Page 4
wait 0.5
shot level16-map-after.png
