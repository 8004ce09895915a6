# The frame of the game: start-up, the menu, the level map, the exit dialog and the sound
# setting that survives a restart. Every level's own walkthrough covers the level's frame.

size 960x540
boot
expect scene loadingScene
expect message loading {"test_message": "Hello from your game!"}
until message loadingScene {"test_message": "Hello from your game!"} within 2
shot loading.png
# The bar fills in 200 frames, then a 0.4 s fade.
until scene MainMenu within 5
expect music sounds/main.mp3
expect store Sound 1
expect frame Button_sound sound.png
until message mainMenu within 1.5
wait 1
shot menu.png

# Back key on the menu: the exit dialog; "more" keeps it open, "no" closes it.
key back
expect sound sounds/btnclick.ogg
until scene ExitLayer within 0.2
expect message exit
shot exit-dialog.png
tap exit_more
expect message more {"test_message": "Hello from your game!"}
expect scene ExitLayer
tap exit_more
expect message more
tap exit_no
expect message exitNo {"message": 1}
until scene MainMenu within 0.2
# The back key closes the dialog as "no" does.
key back
until scene ExitLayer within 0.2
key back
expect message exitNo {"message": 1}
until scene MainMenu within 0.2

# Sound off, kept across a restart.
tap Button_sound
expect sound sounds/btn.mp3
expect store Sound 0
expect frame Button_sound sound1.png
restart
until scene MainMenu within 5
expect store Sound 0
expect frame Button_sound sound1.png
expect no music
tap Button_sound
expect store Sound 1
expect frame Button_sound sound.png

# The level map: first run opens slot 1 only, on page 1.
tap Button_play
until scene LevelWorld within 1
expect store Page 1
expect store Level1 1
expect store Level2 0
expect visible level1
expect music sounds/main.mp3
wait 0.5
shot map-page1.png
# A drag of 100 units turns no page, 101 turns one.
# Drags run across the free band above the slots.
drag 600 420 to 500 420 in 0.3
expect log TouchEnded
wait 0.6
expect store Page 1
drag 600 420 to 499 420 in 0.3
wait 0.6
expect store Page 2
expect frame Image_index2 index.png
shot map-page2.png
drag 300 420 to 600 420 in 0.3
wait 0.6
expect store Page 1
until message selectLevel within 10

# Into level 1 through its slot, the hint box, pause and continue, pause and back to the map.
tap level1
until scene Level1 within 1
expect music sounds/bg1.mp3
until message level {"test_message": "Hello from your game!"} within 1.5
tap Button_prompt
wait 0.7
expect visible Panel_box
shot level1-hint.png
tap Button_close
wait 0.7
tap Button_pause
until outcome 3 within 0.2
expect scene SucFaiPauLayer
until message pause 0 within 1.1
shot overlay-pause.png
tap Button_continue
expect message ingame
until scene Level1 within 0.2
tap Button_pause
until outcome 3 within 0.2
# The back key on the pause overlay is "continue" without a message.
key back
until scene Level1 within 0.2
expect no message ingame
# The exit dialog over a level, and "no" back into it.
key back
until scene ExitLayer within 0.2
tap exit_no
until scene Level1 within 0.2
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect store Level2 0

# Back key on the map: the exit dialog over the map.
key back
until scene ExitLayer within 0.2
key back
until scene LevelWorld within 0.2

# Back to the menu, and the exit dialog's "yes" ends the game.
tap Button_back
until scene MainMenu within 1
key back
until scene ExitLayer within 0.2
tap exit_yes
frames 2
expect ended
