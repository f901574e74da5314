"""UI elements on the 1920x1080 reference canvas, and the calls their buttons make."""
from .nodes import obj

FULL_SCREEN = [0, 0, 1920, 1080]

# The smallest touch target and font size on the canvas. The window never draws a button under 44 CSS
# px or a text under 12 (UiLayout), but a layout drawn at the canvas's own sizes keeps its spacing:
# on the smallest landscape phone the game is made for (390 CSS px high, where a canvas unit is
# 390/1080 of a CSS px) these are 47 and 12.3 CSS px, so no button there has to grow into its
# neighbour and every text keeps its box.
TARGET = 130
TEXT = 34
# Between two targets, so a thumb's edge does not land on the neighbour.
GAP = 20


def ui(kind, rect, anchor="center", **rest):
    u = {"kind": kind, "rect": rect, "anchor": anchor}
    u.update(rest)
    return u


def call(cls, op, target, arg=None):
    c = {"object": target, "class": cls, "op": op}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, rect, anchor, label, calls=None, press=None, release=None, active=True, children=None,
           color="#1e3a5fdd", sprite=None):
    """A route scene's button."""
    u = ui("button", rect, anchor, color=color, text=label, fontSize=TEXT)
    if sprite:
        u["sprite"] = sprite
    if calls:
        u["onClick"] = calls
    if press:
        u["onPress"] = press
    if release:
        u["onRelease"] = release
    o = obj(name, active, ui=u)
    if children:
        o["children"] = children
    return o


def text(name, rect, anchor, words, size=TEXT, active=True, color="#ffffff"):
    return obj(name, active, ui=ui("text", rect, anchor, color=color, text=words, fontSize=size))


def panel(name, words, children, active=False, color="#000000c0"):
    """A full-screen panel with its title above its buttons."""
    return obj(name, active, ui=ui("panel", FULL_SCREEN, "stretch", color=color),
               children=[text("Title", [0, 300, 1200, 120], "center", words, 56)] + children)
