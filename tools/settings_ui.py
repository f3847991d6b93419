#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The desktop settings and controls screens as scene objects, for both scenes.

make-level-scene.py puts the controls screen into the level scene; run this script to put the
settings and controls screens into the menu scene (assets/scenes/menu.json, a hand-kept file:
only its DesktopSettings object is replaced).
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
MENU = ROOT / "assets" / "scenes" / "menu.json"

BLUE = "#2f6fb5ff"
CONTROLS = ["accelerate", "brake", "left", "right", "handbrake", "nitro", "camera", "back",
            "pause", "reset"]


def _obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def _text(value, anchor, size, font, **extra):
    c = {"type": "Text", "text": value, "anchor": anchor, "size": size, "fontSize": font,
         "raycastTarget": False, "color": "#ffffffff"}
    c.update(extra)
    return c


def _button(name, anchor, size, op, word=None, font=20, color=BLUE, label=""):
    b = {"type": "Button", "clickTarget": "DesktopSettings", "clickClass": "SettingsMenu",
         "clickOperation": op}
    if word is not None:
        b["clickText"] = word
    # The settings menu writes the label of a button that changes something; others keep theirs.
    label = _obj("Label", [{"type": "Text", "text": label, "fontSize": font, "stretch": True,
                            "raycastTarget": False}])
    return _obj(name, [{"type": "Image", "anchor": anchor, "size": size, "color": color}, b],
                [label])


def _screen(name, title, children, first, back):
    # A full-screen cover: nothing of the menu under it takes a press or the focus. It dims
    # the scene; the screen's card, round all on it, carries the title bar, nearly opaque, as
    # it opens over another panel's buttons.
    comps = [{"type": "Image", "stretch": True, "color": "#0a121cb3"},
             {"type": "FocusPanel", "first": f"./{first}", "back": f"./{back}"},
             {"type": "PanelCard", "title": "./Title", "color": "#111b2bf5"}]
    kids = [_obj("Title", [_text(title, [0.5, 0.87], [700, 60], 40)])] + children
    return _obj(name, comps, kids, active=False)


def _settings_screen():
    kids = []
    for i, what in enumerate(["master", "music", "effects"]):
        y = 0.76 - 0.1 * i
        kids.append(_button(f"{what.title()}Down", [0.16, y], [60, 54], "Change", what + "-", 30))
        kids.append(_obj(what, [_text("", [0.3, y], [260, 54], 24)]))
        kids.append(_button(f"{what.title()}Up", [0.44, y], [60, 54], "Change", what + "+", 30))
    for i, what in enumerate(["fullscreen", "window", "vsync", "shadows", "touchpads"]):
        kids.append(_button(what.title(), [0.3, 0.47 - 0.07 * i], [380, 44], "Change", what))
    for i, control in enumerate(CONTROLS):
        kids.append(_button(f"Rebind{control.title()}", [0.72, 0.8 - 0.058 * i], [500, 40],
                            "Rebind", control, 17))
    kids.append(_button("Reset", [0.72, 0.19], [300, 46], "Change", "reset"))
    kids.append(_obj("Conflicts", [_text("", [0.5, 0.115], [1200, 30], 18,
                                         color="#f5b041ff")]))
    kids.append(_button("Close", [0.5, 0.05], [220, 50], "Close", None, 24, label="CLOSE"))
    return _screen("Panel", "MORE SETTINGS", kids, "MasterDown", "Close")


def _controls_screen():
    rows = [_obj(f"Row{i}", [_text("", [0.5, 0.78 - 0.055 * i], [900, 34], 22)])
            for i in range(len(CONTROLS))]
    notes = [
        _obj("Menus", [_text("MENUS   ARROWS OR WASD, TAB, RETURN OR SPACE, ESCAPE;  "
                             "PAD: D-PAD OR STICK, A, B", [0.5, 0.2], [1200, 30], 18,
                             color="#ffffffaa")]),
        _obj("Mouse", [_text("MOUSE   CLICK THE ROAD FOR PADS; HOLD GAS OR BRAKE, SLIDE SIDEWAYS TO STEER",
                             [0.5, 0.15], [1200, 30], 18, color="#ffffffaa")]),
    ]
    close = _button("Close", [0.5, 0.06], [220, 50], "HideControls", None, 24, label="CLOSE")
    return _screen("Controls", "CONTROLS", rows + notes + [close], "Close", "Close"), len(rows)


def desktop_settings(with_settings=True, sort_order=8):
    """The DesktopSettings root: its SettingsMenu, the controls screen, and (for the menu) the
    settings screen."""
    controls, n = _controls_screen()
    menu = {"type": "SettingsMenu", "controls": "./Controls",
            "rows": [f"DesktopSettings/Controls/Row{i}" for i in range(n)]}
    children = [controls]
    if with_settings:
        menu["panel"] = "./Panel"
        menu["conflicts"] = "DesktopSettings/Panel/Conflicts"
        children.insert(0, _settings_screen())
    return _obj("DesktopSettings", [{"type": "Canvas", "sortOrder": sort_order}, menu], children)


def _entry(name, anchor, op, label):
    return _obj(name, [{"type": "Image", "anchor": anchor, "size": [240, 56], "color": BLUE},
                       {"type": "Button", "clickTarget": "DesktopSettings",
                        "clickClass": "SettingsMenu", "clickOperation": op}],
                [_obj("Label", [{"type": "Text", "text": label, "fontSize": 22,
                                 "stretch": True}])])


def main():
    scene = json.loads(MENU.read_text())
    objects = [o for o in scene["objects"] if o.get("name") != "DesktopSettings"]
    # After the menu canvas, before the loading screen and the ads object.
    at = next(i for i, o in enumerate(objects) if o.get("name") == "Menu") + 1
    objects.insert(at, desktop_settings())
    scene["objects"] = objects
    menu = next(o for o in objects if o.get("name") == "Menu")
    panel = next(c for c in menu["children"] if c.get("name") == "SettingsPanel")
    panel["children"] = [c for c in panel["children"]
                         if c.get("name") not in ("MoreSettings", "Controls")]
    panel["children"] += [_entry("MoreSettings", [0.4, 0.3], "Open", "MORE SETTINGS"),
                          _entry("Controls", [0.6, 0.3], "ShowControls", "CONTROLS")]
    MENU.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
