# The whole game played once, as a player does, on a fresh installation: the loading scene, the
# menu, the map, and every level from 1 to 16 opened from its own slot and solved the way its
# walkthrough (levelN_solve.qbs) solves it. On each success overlay "next" opens the following
# level; its pause overlay's "menu" goes back to the map, which shows the new slot open, and the
# map's pages are turned by hand when the next slot lies on the following one. Level 16's "next"
# ends on the map.
#
# From its slot a level has run through the 0.4 s fade before it takes a touch, so the few checks
# of the level walkthroughs on the phase of an animation at the very start are left out here.
# Levels without music of their own keep the map's music when opened from the map and are silent
# after a success overlay.

size 960x540
boot
until scene MainMenu within 5
expect music sounds/main.mp3
tap Button_play
until scene LevelWorld within 1
expect store Page 1
expect store Level1 1
expect store Level2 0
expect music sounds/main.mp3
wait 0.6
shot whole_game-map-first.png

# --- Level 1: the bridge: two swaps, then go
tap level1
until scene Level1 within 1
expect music sounds/bg1.mp3
tap person_1_0
tap person_1_1
wait 0.4
tap person_1_1
tap person_1_2
wait 0.4
expect visible person_0_1
expect visible person_1_1
expect visible person_2_1
tap Button_go
expect hidden Button_go
expect frame person_1_1 ren1walk1.png
wait 4
until outcome 1 within 12
shot whole_game-level1.png
expect store Level2 1
tap Button_next
until scene Level2 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 2: the dark room: the lamp, the keypad, O P E N
tap level2
until scene Level2 within 1
expect music sounds/bg2.mp3
expect frame Image_dengguan dengguan.png
expect hidden Panel_keyboard
tap Button_openkey
expect hidden Panel_keyboard
tap Button_deng1
expect frame Image_dengguan dengguangkai.png
tap Button_openkey
expect visible Panel_keyboard
tap O
tap P
tap E
tap N
expect frame Image_4 nn.png
tap yes
expect sound sounds/diandui.mp3
expect hidden Image_door
expect hidden Image_1
until outcome 1 within 0.2
wait 1
expect store Level3 1
tap Button_next
until scene Level3 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 3: the basketball stand rolled to the edge, five baskets
tap level3
until scene Level3 within 1
expect music sounds/bg3.mp3
expect frame Image_number number5.png
expect hidden Image_ball
wait 0.5
hold Image_hero for 1
until visible Image_ball within 1
wait 0.2
until hidden Image_ball within 3
expect frame Image_number number5.png
swipe Image_jia by 150 0 in 0.3
expect sound sounds/shootball.mp3
wait 1.1
hold Image_hero for 1.5
until visible Image_ball within 1
wait 0.2
until hidden Image_ball within 3
expect frame Image_number number4.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number3.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number2.png
hold Image_hero for 1
until visible Image_ball within 1
until hidden Image_ball within 3
expect frame Image_number number1.png
expect scene Level3
hold Image_hero for 1
until visible Image_ball within 1
until outcome 1 within 3
wait 0.5
expect store Level4 1
tap Button_next
until scene Level4 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 4: the warning sign flicked off, start, tilt
tap level4
until scene Level4 within 1
expect music sounds/bg4.mp3
expect visible Image_xiaoxin
expect frame Image_rightSnow right_snow0.png
swipe Image_xiaoxin by -150 80 in 0.2
wait 0.2
until hidden Image_xiaoxin within 1
tap Button_start
expect hidden Button_start
wait 0.8
accel -0.45 0 -0.9 for 1.2
until outcome 1 within 0.1
expect store Level5 1
tap Button_next
until scene Level5 within 1
expect no music
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 5: the watering can poured over the sun
# Slot 5 is on page 2: the map opened on the saved page 1.
expect store Page 1
drag 600 420 to 400 420 in 0.3
wait 0.6
expect store Page 2
expect frame Image_index2 index.png
tap level5
until scene Level5 within 1
expect music sounds/main.mp3
expect frame Image_hua2 l5_bloom.png
expect hidden Image_shui
wait 0.5
down 0 Image_huasa
expect sound sounds/btn.mp3
move 0 Image_sun+0,-180
move 0 Image_sun+0,-90
move 0 Image_sun
move 0 Image_sun
expect visible Image_shui
wait 0.6
up 0 Image_sun
expect hidden Image_shui
wait 0.7
expect scene Level5
expect visible Image_sun
down 0 Image_huasa
move 0 Image_sun+0,-180
move 0 Image_sun+0,-90
move 0 Image_sun
move 0 Image_sun
wait 3.1
expect scene Level5
expect visible Image_sun
until hidden Image_sun within 0.3
until outcome 1 within 1
expect store Level6 1
tap Button_next
until scene Level6 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 6: the snorer: a long hold on the snore
tap level6
until scene Level6 within 1
expect music sounds/bg6.mp3
expect frame Image_kanbaozhi ren1baozhi1.png
wait 0.5
until frame Image_fuhao shuijiao3.png within 3
tap Image_fuhao
wait 3.2
expect scene Level6
down 0 Image_fuhao
wait 2
up 0 Image_fuhao
wait 1.5
expect scene Level6
down 0 Image_fuhao
wait 1.5
wait 1.45
expect scene Level6
until outcome 1 within 0.3
expect store Level7 1
tap Button_next
until scene Level7 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 7: the bounce, the shield and the goal
tap level7
until scene Level7 within 1
expect music sounds/bg3.mp3
expect visible Image_baohu
expect visible Image_tou1
wait 0.5
swipe Image_banzuo by 70 0 in 0.3
expect log TouchBegan
expect log TouchMoved
expect log TouchEnded
swipe Image_banzuo by 0 0 in 0.1
tap Image_kuang+-170,-60
wait 0.5
expect visible Image_tou
expect visible Image_baohu
expect scene Level7
tap Image_tou+0,120
expect sound sounds/btn.mp3
frames 22
expect hidden Image_baohu
until log SUCCESS within 1
expect hidden Image_tou
expect hidden Image_tou1
wait 1.1
expect scene Level7
until outcome 1 within 0.2
wait 0.5
expect store Level8 1
tap Button_next
until scene Level8 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 8: the hose pulled from under the boot
tap level8
until scene Level8 within 1
expect music sounds/bg8.mp3
expect visible Image_fire
wait 0.35
down 0 Image_ren+60,-105
expect log ren...........
move 0 Image_ren+60,-125
move 0 Image_ren+60,-145
expect scene Level8
move 0 Image_ren+60,-165
expect log offsety=-60.000000
expect sound sounds/jianxiao.mp3
expect no music
expect frame Image_ren rensaniao.png
up 0 Image_ren+60,-165
expect log TouchEnded
until frame Image_fire miehuo2.png within 0.3
until frame Image_fire miehuo4.png within 0.3
until hidden Image_fire within 0.3
expect scene Level8
wait 0.3
until outcome 1 within 1.2
expect no music
wait 0.5
shot whole_game-level8.png
expect store Level9 1
tap Button_next
until scene Level9 within 1
expect no music
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 9: the axe and stone off the stand, the crossbow mounted
# Slot 9 is on page 3: the map opened on the saved page 2.
expect store Page 2
drag 600 420 to 400 420 in 0.3
wait 0.6
expect store Page 3
expect frame Image_index3 index.png
tap level9
until scene Level9 within 1
expect music sounds/main.mp3
expect visible Image_nu
expect hidden Image_nu1
expect hidden Image_nujia
expect frame Image_bazi bazi0.png
wait 0.5
drag Image_futou to Image_futou+0,190 in 0.5
expect log TouchBegan
expect log TouchEnded
drag Image_stone to Image_stone+0,60 in 0.4
drag Image_xiaojia to Image_nu in 0.6
expect hidden Image_xiaojia
expect hidden Image_nu
expect visible Image_nu1
expect visible Image_nujia
tap Button_shoot
expect sound sounds/shoot.mp3
wait 0.25
wait 0.4
expect frame Image_bazi bazi0.png
until outcome 1 within 1.2
expect store Level10 1
tap Button_next
until scene Level10 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 10: hidden in the bin from the zombies
tap level10
until scene Level10 within 1
expect music sounds/bg10.mp3
expect hidden Image_heart
tap Image_yincang
expect visible Image_ren
expect frame Image_yincang lv10_bin.png
hold Image_right for 1
expect frame Image_ren renRight.png
tap Image_yincang
expect hidden Image_ren
expect frame Image_yincang backBei1.png
wait 3
until frame Image_woman loveNvZombie.png within 8
expect frame Image_man loveNanZombie.png
expect visible Image_heart
wait 0.6
expect scene Level10
until outcome 1 within 2
expect store Level11 1
tap Button_next
until scene Level11 within 1
expect no music
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 11: the bus stopped before the bomb, on again after it
tap level11
until scene Level11 within 1
expect music sounds/main.mp3
expect visible Image_bomb
expect hidden Image_huohua
wait 0.6
swipe Image_btnStart by 0 110 in 0.3
expect sound sounds/btn.mp3
expect sound sounds/drive_car.mp3
expect log TouchBegan
expect log TouchEnded
swipe Image_tree by 0 140 in 0.3
wait 1
wait 2.6
tap Image_btnPause
expect sound sounds/btn.mp3
until visible Image_huohua within 9
expect sound sounds/boom.mp3
expect hidden Image_bomb
wait 0.4
until hidden Image_huohua within 1.2
expect scene Level11
tap Image_btnStart
expect sound sounds/drive_car.mp3
wait 1
until outcome 1 within 15
wait 0.5
expect store Level12 1
tap Button_next
until scene Level12 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 12: two fingers spread on the singer
tap level12
until scene Level12 within 1
expect music sounds/bg12.mp3
until frame Image_deng pandeng2.png within 0.4
down 0 Image_hero+-30,0 1 Image_hero+30,0
move 0 Image_hero+-40,0 1 Image_hero+40,0
move 0 Image_hero+-50,0 1 Image_hero+50,0
move 0 Image_hero+-60,0 1 Image_hero+60,0
move 0 Image_hero+-70,0 1 Image_hero+70,0
wait 0.3
expect frame Image_deng soudeng2.png
up 0 Image_hero+-70,0 1 Image_hero+70,0
wait 1.8
expect scene Level12
until outcome 1 within 0.2
wait 0.5
expect store Level13 1
tap Button_next
until scene Level13 within 1
expect no music
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 13: the stone broken and laid in the road's gap
# Slot 13 is on page 4: the map opened on the saved page 3.
expect store Page 3
drag 600 420 to 400 420 in 0.3
wait 0.6
expect store Page 4
expect frame Image_index4 index.png
shot whole_game-map-page4.png
tap level13
until scene Level13 within 1
expect music sounds/main.mp3
wait 0.3
tap Image_stone
expect log TouchBegan
expect log needClickCount =3
expect log TouchEnded
tap Image_stone
tap Image_stone
expect log needClickCount =1
expect visible Image_stone
expect hidden Image_stoneright
tap Image_stone
expect log needClickCount =0
expect hidden Image_stone
expect visible Image_stoneleft
expect visible Image_stoneright
wait 1.5
drag Image_stoneright to Image_tafangkuai+-80,125 in 0.4
wait 0.2
wait 0.9
expect scene Level13
until outcome 1 within 0.5
expect store Level14 1
tap Button_next
until scene Level14 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 14: the plain sword, not the showy one
tap level14
until scene Level14 within 1
expect music sounds/bg14.mp3
wait 0.3
tap Image_zhenjian
expect log TouchBegan
expect scene Level14
swipe Image_shanyidong+0,90 by 0 220 in 0.4
expect scene Level14
tap Image_zhenjian
expect scene Level14
swipe Image_shanyidong+75,95 by 0 220 in 0.6
tap Image_zhenjian
until outcome 1 within 0.5
wait 0.5
expect store Level15 1
tap Button_next
until scene Level15 within 1
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 15: the grandma pushed aside, the socket, channel 2, the set on the child
tap level15
until scene Level15 within 1
expect music sounds/bg15.mp3
expect frame Image_tv l15_tvoff.png
wait 1.2
tap Image_tv+30,0
expect frame Image_tv l15_tvoff.png
tap Image_chazuo
expect frame Image_tv l15_tvoff.png
swipe Image_ren3+-30,0 by 70 0 in 0.4
expect log TouchBegan
expect log TouchEnded
tap Image_chazuo
expect frame Image_tv tv1.png
tap Image_tv+30,0
expect frame Image_tv tv2.png
down 0 Image_tv
move 0 Image_tv+0,-30
move 0 Image_tv+0,-60
move 0 Image_tv+0,-90
up 0 Image_tv
wait 0.3
expect frame Image_tv tv2.png
wait 0.6
expect scene Level15
until outcome 1 within 1
shot whole_game-level15.png
expect store Level16 1
tap Button_next
until scene Level16 within 1
expect no music
tap Button_pause
until outcome 3 within 0.2
tap Button_menu
until scene LevelWorld within 1
expect music sounds/main.mp3
wait 0.6

# --- Level 16: the stone onto the man in the river
tap level16
until scene Level16 within 1
expect music sounds/main.mp3
expect visible Image_waterman
expect hidden Image_paRope
wait 0.5
down 0 Image_stone
expect log TouchBegan
move 0 Image_waterman+-200,100
move 0 Image_waterman
expect visible Image_waterman
move 0 Image_waterman+0,6
expect hidden Image_waterman
expect visible Image_paRope
expect frame Image_paRope pashengzi1.png
wait 0.3
move 0 Image_man
up 0 Image_man
expect log TouchEnded
wait 0.5
expect visible Image_paRope
wait 11.1
expect visible Image_paRope
expect hidden Image_shangan
until visible Image_shangan within 0.2
expect hidden Image_paRope
wait 0.7
expect scene Level16
until outcome 1 within 0.2
expect store Level17 1
tap Button_next
# No level after the last: back on the map, on the page it was left on.
until scene LevelWorld within 1
expect store Page 4
expect music sounds/main.mp3
wait 0.6
shot whole_game-map-last.png
# Slot 17 is open now, and has no level.
tap level17
expect log slot 17 has no level
wait 0.6
expect scene LevelWorld
