# Level 12 solved: talent night on the village stage. The singer stands in a sputtering
# spotlight and the crowd looks the other way. Two fingers spread 40 apart: the lamp blazes, her
# gown sparkles, both groups turn to the stage, and 2.2 s later the level is won.

size 960x540
level 12
until scene Level12 within 2
expect music sounds/bg12.mp3
until frame Image_deng pandeng2.png within 0.4
expect frame Image_leftMan leftguanzhong2.png
shot level12-start.png

# Both fingers in one event beside her, each moved 40 away from where it went down.
down 0 Image_hero+-30,0 1 Image_hero+30,0
move 0 Image_hero+-40,0 1 Image_hero+40,0
move 0 Image_hero+-50,0 1 Image_hero+50,0
move 0 Image_hero+-60,0 1 Image_hero+60,0
move 0 Image_hero+-70,0 1 Image_hero+70,0
# Solved at that move; the timers show the after-frames from their next tick.
wait 0.3
expect frame Image_deng soudeng2.png
expect frame Image_hero sourenhuxi3.png
expect frame Image_leftMan rightguanzhong1.png
expect frame Image_rightMan leftguanzhong1.png
up 0 Image_hero+-70,0 1 Image_hero+70,0
shot level12-shine.png
wait 1.8
expect scene Level12
until outcome 1 within 0.2
wait 0.5
shot level12-success.png

