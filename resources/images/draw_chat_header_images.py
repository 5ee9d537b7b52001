#!/usr/bin/env python3
"""Draws the chat header's images at 1x and 2x: the game-start button and the icons of the six
games (off, on and selected), the add button of the bar and the conference leave button (each
with a lighter "_hover" state) and the active conference icon. Shapes are point-in-shape tests
sampled four times a side for antialiasing."""

from draw_shapes import circle, lighter, polygon, rect, render, ring, rounded, segment

WHITE = (255, 255, 255, 255)
GREY = (120, 124, 132, 255)

# Start a game: a green disc with a white play triangle.
for name, disc in (("start_game", (60, 170, 70, 255)), ("start_game_hover", lighter((60, 170, 70, 255)))):
    render(name, (30, 30), [(circle(15, 15, 13), disc), (polygon([(11, 8), (11, 22), (22, 15)]), WHITE)])

# The games' icons: each game's own colour and mark; "off" greyed, "on" lit, "selected" ringed.
GAMES = {
    10: ((200, 40, 50, 255), [polygon([(15, 7), (21, 15), (15, 23), (9, 15)])]),              # poker: a diamond
    11: ((40, 110, 200, 255), [polygon([(7, 17), (23, 17), (20, 22), (10, 22)]), rect(14, 8, 15.5, 17)]),  # ships
    12: ((150, 90, 40, 255), [ring(15, 15, 7, 2.5), circle(15, 15, 3)]),                      # english draughts
    13: ((110, 60, 30, 255), [ring(15, 15, 7, 2.5)]),                                          # draughts
    14: ((230, 140, 30, 255), [circle(15, 12, 6), segment(15, 18, 15, 23, 1.5)]),              # balloon
    15: ((130, 70, 180, 255), [segment(9, 9, 21, 21, 2.5), segment(21, 9, 9, 21, 2.5)]),       # five in a row
}
for game, (colour, marks) in GAMES.items():
    for state, disc in (("off", GREY), ("on", colour), ("selected", lighter(colour))):
        layers = [(circle(15, 15, 13), disc)] + [(m, WHITE) for m in marks]
        if state == "selected":
            layers.append((ring(15, 15, 13, 1.5), WHITE))
        render("%i_%s" % (game, state), (30, 30), layers)

# Add to contacts / invite: a rounded square with a plus.
for name, fill in (("add_button_bar", (70, 74, 84, 255)), ("add_button_bar_hover", (110, 116, 128, 255))):
    render(name, (30, 30), [(rounded(3, 3, 27, 27, 5), fill), (rect(14, 8, 16, 22), WHITE), (rect(8, 14, 22, 16), WHITE)])

# Leave the conference: an open door with an arrow going out.
for name, colour in (("conference_exit", (220, 80, 70, 255)), ("conference_exit_hover", (250, 130, 120, 255))):
    render(name, (22, 22), [(rect(3, 3, 5, 19), colour), (rect(3, 3, 12, 5), colour), (rect(3, 17, 12, 19), colour),
                            (segment(8, 11, 19, 11, 2.5), colour), (polygon([(15, 6), (21, 11), (15, 16)]), colour)])

# An active conference: two people side by side.
GREEN = (90, 190, 90, 255)
render("group_chat_active", (22, 18), [(circle(8, 6, 3.5), GREEN), (rounded(2, 11, 14, 18, 4), GREEN),
                                       (circle(15, 5, 3), lighter(GREEN)), (rounded(11, 10, 21, 16, 3.5), lighter(GREEN))])
