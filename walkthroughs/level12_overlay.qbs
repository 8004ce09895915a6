# Level 12's result overlay: a touch that none of its buttons takes leaves for the main menu.
# Here after a quick win with both fingers moved together, as the desktop's Ctrl-drag does it.

size 960x540
level 12
until scene Level12 within 2
twofinger Image_hero+-60,0 Image_hero+60,0 by 0 -40 in 0.2
until frame Image_hero sourenhuxi1.png within 0.4
until outcome 1 within 2.2
wait 0.5
shot level12-overlay.png
tap 20 20
until scene MainMenu within 1
shot level12-overlay-menu.png
