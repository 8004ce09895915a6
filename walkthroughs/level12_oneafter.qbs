# Level 12 with the fingers arriving one after the other, as they do on a phone. Held still
# they solve nothing, whatever event brought them; each is measured from where it went down.

size 960x540
level 12
until scene Level12 within 2
down 0 Image_hero+-80,-40
wait 0.3
down 1 Image_hero+80,-40
wait 0.3
# A held finger trembles a little.
move 0 Image_hero+-81,-40 1 Image_hero+80,-41
move 1 Image_hero+81,-40
wait 2.5
expect scene Level12
until frame Image_deng pandeng1.png within 0.4
until frame Image_leftMan leftguanzhong3.png within 0.4
shot level12-held.png

# Then each moves 40: the first up, the second down.
move 0 Image_hero+-81,-20 1 Image_hero+81,-60
move 0 Image_hero+-81,0 1 Image_hero+81,-80
until frame Image_deng soudeng1.png within 0.35
up 0 Image_hero+-81,0 1 Image_hero+81,-80
shot level12-oneafter-shine.png
wait 1.4
expect scene Level12
until outcome 1 within 1
