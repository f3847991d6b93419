#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the level scene (assets/scenes/level.json) and its level prefabs.

The scene is data; this script only saves typing the twenty level roots, the six car slots
and the panels. Edit here and run it again (`python3 tools/make-level-scene.py`); a test fails
while the committed JSON differs from what this script writes. The tracks themselves live in
assets/levels/levelNN.json, which the scene loader expands at load; the behaviours a level's set
pieces ask the car to carry come from the level too (each level root names the cars in
"carriedBy"), so nothing here reads the level files.

File order is start order: the controller first, then the level roots (their start point
places the cars), then CarSelection and the car slots (the car's checkpoint controller then
records the placed pose).
"""
import json
import math
import pathlib
import sys

from settings_ui import desktop_settings

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCENES = ROOT / "assets" / "scenes"
PREFABS = SCENES / "prefabs"

LEVELS = 20
TIMED_LEVELS = 12  # levels with a time limit
INTRO = ["StartPointsAnim", "StartPoints2Anim", "StartPoints3Anim", "StartPoints4Anim"]


def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(shape, size, color, **extra):
    c = {"type": "MeshRenderer", "shape": shape, "size": size, "color": color}
    c.update(extra)
    return c


def image(anchor, position, size, color, **extra):
    c = {"type": "Image", "anchor": anchor, "pivot": anchor, "position": position,
         "size": size, "color": color}
    c.update(extra)
    return c


def text(value, size, font=28, **extra):
    c = {"type": "Text", "text": value, "size": size, "fontSize": font}
    c.update(extra)
    return c


def button(event, target, cls, op, **extra):
    c = {"type": "Button", event + "Target": target, event + "Class": cls, event + "Operation": op}
    c.update(extra)
    return c


def text_width(value, font):
    # About how wide the game's bold face sets a line (capitals and figures 0.72 of the size,
    # small letters 0.62, spaces 0.35), as the layout tests reckon it.
    return font * sum(0.35 if c == " " else 0.72 if c.isupper() or c.isdigit() else 0.62
                      for c in value)


def ui_button(name, label, anchor, position, op, target="GamePlay", cls="GamePlay",
              size=(220, 70), color="#2980b9ee", key=None, hint=None, font=26, icon=None):
    comps = [image(anchor, position, list(size), color), button("click", target, cls, op)]
    if key:
        comps.append(shortcut(key))
    w, h = size
    if icon:
        # The icon on the left, the label centred in the room right of it, both a little high
        # when a key hint takes the lower corner. A label too long for that room gets smaller.
        side = max(22, min(40, round(h * 0.52)))
        pad = 12 if w >= 160 else 8
        room = w - 2 * pad - side - 4
        while text_width(label, font) > room - 8 and font > 18:
            font -= 1
        assert text_width(label, font) <= room - 8, f"{name}: no room for the icon"
        lift = 6 if hint else 0
        kids = [obj("Label", [text(label, [room, h], font, position=[(side + 4) / 2, lift],
                                   raycastTarget=False)])]
    else:
        kids = [obj("Label", [text(label, list(size), font, raycastTarget=False)])]
    if hint:
        # The desktop key, small in the corner, so a player learns it from the button.
        kids.append(obj("KeyHint", [text(hint, [w - 8, 22], 15, anchor=[1, 0], pivot=[1, 0],
                                         position=[-4, 2], align="right", color="#ffffffaa",
                                         raycastTarget=False)]))
    if icon:
        tint = "#f4d03fff" if icon == "coin" else "#ffffffff"  # coins are gold everywhere
        kids.append(obj("Icon", [icon_widget(icon, [0, 0.5], [pad, lift], side, tint)]))
    return obj(name, comps, kids)


def icon_widget(shape, anchor, position, side, color="#ffffffff"):
    return {"type": "Icon", "shape": shape, "anchor": anchor, "pivot": anchor,
            "position": position, "size": [side, side], "color": color, "raycastTarget": False}


def with_component(o, *components):
    o["components"].extend(components)
    return o


def shortcut(key):
    # The keyboard works the button as a pointer would (desktop players).
    return {"type": "KeyShortcut", "key": key}


# ---------------------------------------------------------------- the level prefabs

INTRO_LOOK_AT = (0.0, 2.0, 5.0)  # between the car (at the origin) and the start lights


def look_at(eye, target=INTRO_LOOK_AT):
    """Euler angles (degrees, yaw about Y then pitch about X) that face `target` from `eye`."""
    dx, dy, dz = (t - e for t, e in zip(target, eye))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw, 2), 0]


def intro_camera():
    """Swings behind the car from its right to its left during the countdown, always framing the
    car and the lights ahead of it."""
    eyes = [(6, 3.5, -7), (3, 3.2, -8), (0, 3, -8.5), (-3, 3.2, -8), (-6, 3.5, -7)]
    times = [0, 2.5, 5, 7.5, 10]
    return obj("IntroCamera", [
        {"type": "Camera", "fieldOfView": 55, "depth": 1},
        {"type": "AnimationPlayer", "times": times,
         "positions": [c for e in eyes for c in e],
         "rotations": [a for e in eyes for a in look_at(e)]},
    ], position=list(eyes[0]), rotation=look_at(eyes[0]))


# The start lights' height: high enough for the chase camera (about 3 m up) to pass under them.
LIGHTS_Y = 5.2


def lights(prefix, xs, color):
    return [obj(f"{prefix}{i + 1}" if len(xs) > 1 else prefix,
                [mesh("sphere", [0.9, 0.9, 0.9], color)], active=False, position=[x, LIGHTS_Y, 8])
            for i, x in enumerate(xs)]


def light_gantry(width):
    """The frame the start lights hang in: a board behind them on a bar across the start pad,
    its posts beyond the pad's rails, so the lights do not float in the air."""
    half = 7.8  # the start pad is 14 m wide
    return obj("LightGantry", children=[
        obj("Board", [mesh("box", [width, 1.5, 0.2], "#1b2631ff")],
            position=[0, LIGHTS_Y + 0.05, 8.6]),
        obj("Bar", [mesh("box", [2 * half + 0.4, 0.35, 0.35], "#7f8c8dff")],
            position=[0, LIGHTS_Y + 0.95, 8.6]),
        *[obj(f"Post{i + 1}", [mesh("box", [0.35, LIGHTS_Y + 1.1, 0.35], "#7f8c8dff")],
              position=[x, (LIGHTS_Y + 1.1) / 2, 8.6]) for i, x in enumerate([-half, half])],
    ])


def spinner(name, x):
    return obj(name, [mesh("box", [0.4, 2, 0.4], "#95a5a6ff"),
                      {"type": "AnimationPlayer", "enabled": False, "times": [0, 2],
                       "rotations": [0, 0, 0, 0, 360, 0], "loop": True}],
               position=[x, 1, 10])


def beep():
    return obj("Beep", [{"type": "AudioSource", "clip": "beep"}])


COMMON = {"VkCanvas": "VkCanvas", "camera1": "./IntroCamera", "Vk_camera2": "ChaseCamera",
          "First2ndCountDown": "./Beep"}


def start_area(cls):
    if cls == "StartPointsAnim":
        fields = {"CarStand": "./CarStand", "dumble": "./Dumble1", "dumble2": "./Dumble2",
                  "dumble3": "./Dumble3", "dumble4": "./Dumble4"}
        for colour in ("Red", "Green", "Yellow"):
            for i in range(3):
                fields[f"{colour}Light{i + 1}"] = f"./{colour}Light{i + 1}"
        children = [intro_camera(), beep(),
                    obj("CarStand", [mesh("box", [3, 0.4, 5], "#34495eff")], position=[0, 0.2, 0]),
                    *[spinner(f"Dumble{i + 1}", x) for i, x in enumerate([-6, -5, 5, 6])],
                    *lights("RedLight", [-1, 0, 1], "#e74c3cff"),
                    *lights("GreenLight", [-1, 0, 1], "#2ecc71ff"),
                    *lights("YellowLight", [-1, 0, 1], "#f1c40fff"),
                    light_gantry(3.4)]
    elif cls == "StartPoints2Anim":
        fields = {"AnimCube": "./AnimCube", "RedLight": "./RedLight", "GreenLight": "./GreenLight",
                  "YellowLight": "./YellowLight", "Water": "./Water"}
        children = [intro_camera(), beep(), spinner("AnimCube", 5),
                    *lights("RedLight", [0], "#e74c3cff"),
                    *lights("GreenLight", [0], "#2ecc71ff"),
                    *lights("YellowLight", [0], "#f1c40fff"),
                    light_gantry(1.4),
                    obj("Water", [mesh("box", [8, 0.1, 4], "#2e86c1cc", texture="water")],
                        position=[0, 0.06, 6])]
    else:
        fields = {"AnimCube": "./AnimCube", "Stand": "./Stand"}
        children = [intro_camera(), beep(), spinner("AnimCube", 5),
                    obj("Stand", [mesh("box", [3, 0.4, 5], "#34495eff")], position=[0, 0.2, 0])]
    comp = {"type": cls}
    comp.update(COMMON)
    comp.update(fields)
    return obj("StartArea", [comp], children)


# ---------------------------------------------------------------- the scene

def materials():
    return obj("Materials", children=[
        obj("BrakeLight", [{"type": "Material", "color": [0.5, 0.5, 0.5, 1]}]),
        obj("Sky1", [{"type": "Material", "color": "#87b5e0ff", "texture": "sky"}]),
        obj("Sky2", [{"type": "Material", "color": "#f0a35eff", "texture": "sky"}]),
        obj("Sky3", [{"type": "Material", "color": "#2c3e66ff", "texture": "sky"}]),
        obj("Cube1", [{"type": "Material", "color": "#5dade2ff"}]),
        obj("Cube2", [{"type": "Material", "color": "#e59866ff"}]),
        obj("Cube3", [{"type": "Material", "color": "#5b6d9aff"}]),
    ])


def game_play():
    return obj("GamePlay", [
        {"type": "AudioSource", "clip": "click"},
        {"type": "GamePlay", "_VkCanvas": "VkCanvas",
         "pausePanel": "LevelUI/PausePanel", "levelFailPanel": "LevelUI/LevelFailPanel",
         "Level_CompleteRewardPannal": "LevelUI/RewardPanel",
         "levelCompletePanel": "LevelUI/LevelCompletePanel",
         "SteerBtn": "VkCanvas/SteerBtn", "TouchBtn": "VkCanvas/TouchBtn",
         "ratePanel": "LevelUI/RatePanel", "myMsg": "LevelUI/MyMsg", "msg2": "LevelUI/Msg2",
         "waitMsg": "LevelUI/WaitMsg", "nos1": "VkCanvas/Race", "nos2": "VkCanvas/WheelRace",
         "obj": "VkCanvas", "BtnSound": "GamePlay/BtnSound",
         "LoadingCanvas": "LevelUI/LoadingCanvas", "Loadingcam": "Loadingcam"},
    ], [obj("BtnSound", [{"type": "AudioSource", "clip": "click"}])])


def music():
    """The level's music loop, made by the game at start-up; it makes room for the finish on its
    own. LevelMusic picks the track for the level's group when the level wakes."""
    return obj("Music", [{"type": "AudioSource", "clip": "music_level", "loop": True,
                          "playOnAwake": True, "volume": 0.9},
                         {"type": "LevelMusic"}])


def level_roots():
    """The level roots: each expands its level file (assets/levels/levelNN.json), the source of
    truth for the road, its zones, props and set pieces, with the car's start point at the
    root's origin where the start areas stand; the intro classes take turns."""
    roots = []
    for n in range(1, LEVELS + 1):
        roots.append({"level": f"../levels/level{n:02d}.json", "name": f"Level{n:02d}",
                      "active": False,
                      "components": [{
                          "type": "PlayerPosition", "playerPosition": "./StartPoint",
                          "player1": "Cars/Car1", "player2": "Cars/Car2", "player3": "Cars/Car3",
                          "player4": "Cars/Car4"}],
                      "children": [{"prefab": f"prefabs/start_area_{(n - 1) % 4 + 1}.json"}],
                      # The set pieces' behaviours ride on every car slot (the kinds table
                      # says which); only the running level's objects are active, so another
                      # level's behaviours change nothing seen.
                      "carriedBy": [f"Cars/Car{c}" for c in range(1, 7)]})
    return roots


def level_selection():
    return obj("LevelSeletion", [{
        "type": "LevelSeletion",
        "levels": [f"LevelSeletion/Level{n:02d}" for n in range(1, LEVELS + 1)],
        "sky1": "Materials/Sky1", "sky2": "Materials/Sky2", "sky3": "Materials/Sky3",
        "Cube1": "Materials/Cube1", "Cube2": "Materials/Cube2", "Cube3": "Materials/Cube3",
        "CommonCube": "CommonCube",
    }], level_roots(),
        # A load expands only the chosen level's file; the other roots stand in empty (all are
        # expanded while no level is chosen, as when the scene is checked on its own).
        levelChosenBy="MainMenu.levelNo")


# Cars 1 to 4 are painted in their prefabs, as the garage shows and sells them; the two slots
# never chosen get a colour here.
SPARE_CAR_COLOURS = {5: "#7d3c98ff", 6: "#707b7cff"}


def paint(n):
    if n not in SPARE_CAR_COLOURS:
        return []
    return [obj(part, [{"type": "MeshRenderer", "color": SPARE_CAR_COLOURS[n]}])
            for part in ("Body", "Cabin")]


def car(n):
    return {
        # Cars 1 to 4 are the garage's, each with its own handling; 5 and 6 are never chosen.
        "prefab": f"prefabs/car{n}.json" if n <= 4 else "prefabs/proving_car.json",
        "name": f"Car{n}", "active": False,
        "components": [
            {"type": "CameraChange", "mainCam": "ChaseCamera"},
            {"type": "PlayerScript", "diamond": "GamePlayButtons/Diamond",
             "LifeHeart1": "GamePlayButtons/Hearts/LifeHeart1",
             "LifeHeart2": "GamePlayButtons/Hearts/LifeHeart2",
             "LifeHeart3": "GamePlayButtons/Hearts/LifeHeart3",
             "BreakBtn": "VkCanvas/Brake", "myParticals": "./Particles",
             "myExplosion": "./Explosion", "FireSound": "./FinishSound",
             "Coins": "GamePlayButtons/Coins", "Cam": "./FinishCam",
             "coinSound": "./CoinSound", "explosionSound": "./ExplosionSound",
             "arrow1": "GamePlayButtons/Arrow1", "arrow2": "GamePlayButtons/Arrow2",
             "GamePlayButtons": "GamePlayButtons"},
            # Before the checkpoint controller, which switches a save point off as it passes:
            # the zone's other handlers are not told after that.
            {"type": "RunClock", "timeText": "GamePlayButtons/RunTime/Time",
             "splitText": "GamePlayButtons/RunTime/Split"},
            {"type": "GhostRecorder"},
            {"type": "StuntScore", "trickPopup": "GamePlayButtons/Stunts/Trick",
             "trickText": "GamePlayButtons/Stunts/Trick/Text",
             "comboPopup": "GamePlayButtons/Stunts/Combo",
             "comboText": "GamePlayButtons/Stunts/Combo/Text"},
            {"type": "CheckpointController", "msg": "LevelUI/CheckpointMsg",
             "checkpointSound": "./CheckpointSound"},
            {"type": "ImpactRumble", "crashTag": "GameOver", "fireTag": "fire"},
            {"type": "OverturnWatch"},
        ],
        "children": paint(n) + [
            obj("Particles", [{"type": "ParticleEmitter", "kind": "smoke", "rate": 30,
                               "lifetime": 2.5, "size": 1.6, "velocity": [0, 1.5, 0],
                               "spread": 0.3, "area": [1.5, 0.5, 3]}], active=False),
            obj("Explosion", [{"type": "ParticleEmitter", "kind": "explosion", "burst": True,
                               "rate": 80, "lifetime": 1.2, "size": 1.8, "velocity": [0, 7, 0]}],
                active=False),
            obj("FinishSound", [{"type": "AudioSource", "clip": "engine"}]),
            obj("CoinSound", [{"type": "AudioSource", "clip": "coin"}]),
            obj("ExplosionSound", [{"type": "AudioSource", "clip": "explosion"}]),
            obj("CheckpointSound", [{"type": "AudioSource", "clip": "beep"}]),
            obj("FinishCam", [{"type": "Camera", "fieldOfView": 60, "depth": 2}], active=False,
                position=[6, 3, 8], rotation=[15, -140, 0]),
            obj("NitroEffect", active=False),
        ],
    }


GHOST = "#bfe3ff66"  # see-through: the renderer draws it with the clear meshes


# The best run's car, drawn only: no body, no collider, so it touches nothing and no zone.
def ghost():
    wheels = [("WheelFL", [-0.8, -0.36, 1.35]), ("WheelFR", [0.8, -0.36, 1.35]),
              ("WheelRL", [-0.8, -0.36, -1.3]), ("WheelRR", [0.8, -0.36, -1.3])]
    return obj("Ghost", [{"type": "GhostCar", "car": "Ghost/Car",
                          "wheels": [f"Ghost/Car/{n}" for n, _ in wheels],
                          "label": "LevelUI/PausePanel/Ghost/Label"}], [
        obj("Car", children=[
            obj("Body", [mesh("carBody", [1.7, 0.7, 4.2], GHOST)], position=[0, 0.1, 0]),
            obj("Cabin", [mesh("carCabin", [1.5, 0.55, 2.0], GHOST)], position=[0, 0.72, -0.35]),
            *[obj(n, children=[obj("Tyre", [mesh("wheel", [0.72, 0.3, 0.72], GHOST)],
                                   rotation=[0, 0, 90])], position=p) for n, p in wheels],
        ], active=False),
    ])


def car_selection():
    c = {"type": "CarSelection", "myCam": "ChaseCamera", "ParticalEffect": "Cars/Car1/NitroEffect",
         "car1_Blight": "Materials/BrakeLight"}
    for n in range(1, 7):
        c[f"car{n}"] = f"Cars/Car{n}"
        c[f"Cams_{n}"] = f"Cars/Car{n}"
    return obj("CarSelection", [c])


def label(value, font=24, size=(120, 40), **extra):
    # Drawn over its button; it must not take the press itself.
    return [obj("Label", [text(value, list(size), font, raycastTarget=False, **extra)])]


def pad(name, anchor, position, size, color, icon, caption, comps, icon_font=44):
    """A semi-transparent on-screen pad: a shape icon with a caption under it."""
    w, h = size
    return obj(name, [image(anchor, position, list(size), color), *comps], [
        obj("Icon", [text(icon, [w, h * 0.62], icon_font, anchor=[0.5, 1], pivot=[0.5, 1],
                          position=[0, -4], raycastTarget=False)]),
        obj("Label", [text(caption, [w, 26], 17, anchor=[0.5, 0], pivot=[0.5, 0],
                           position=[0, 8], raycastTarget=False)]),
    ])


def held(press, release):
    return button("press", "CarSelection", "CarSelection", press, releaseTarget="CarSelection",
                  releaseClass="CarSelection", releaseOperation=release)


# Pads stay in the bottom corners, clear of the road ahead of the car (the middle of the
# screen); only the layout in use is shown (DrivingButtons' pad lists).
PAD = "#ecf0f155"


def vk_canvas():
    return obj("VkCanvas", [
        {"type": "Canvas", "enabled": False, "sortOrder": 1},
        {"type": "DrivingButtons", "gasButton": "VkCanvas/Race", "brakeButton": "VkCanvas/Brake",
         "leftButton": "VkCanvas/Left", "rightButton": "VkCanvas/Right",
         "steeringWheel": "VkCanvas/Wheel",
         "touchPads": ["VkCanvas/Left", "VkCanvas/Right"], "wheelPads": ["VkCanvas/Wheel"],
         "gasPads": ["VkCanvas/Race", "VkCanvas/WheelRace"]},
        {"type": "PadsUnderPanels",
         "panels": [f"LevelUI/{p}" for p in ("PausePanel", "LevelFailPanel", "RewardPanel",
                                               "LevelCompletePanel", "RatePanel")]},
    ], [
        pad("Race", [1, 0], [-30, 30], [140, 140], "#2ecc7177", "\u25b2", "GAS",
            [held("RacePressFun", "RaceReleaseFun"), {"type": "ButtonControl"}]),
        pad("WheelRace", [1, 0], [-30, 30], [140, 140], "#2ecc7177", "\u25b2", "GAS",
            [held("RacePressFun", "RaceReleaseFun"), {"type": "ButtonControl"}]),
        pad("Brake", [1, 0], [-190, 30], [140, 140], "#e74c3c77", "\u25bc", "BRAKE",
            [held("brakePressFun", "brakeReleaseFun"), {"type": "ButtonControl"}]),
        pad("Nitro", [1, 0], [-30, 190], [140, 90], "#f39c1277", "\u00bb", "NITRO  Shift",
            [held("NitroSpeed_Down", "NitroSpeed_Up"), shortcut("nitro")], icon_font=40),
        pad("Left", [0, 0], [30, 30], [130, 130], PAD, "\u25c0", "LEFT",
            [{"type": "Button"}, {"type": "ButtonControl"}]),
        pad("Right", [0, 0], [180, 30], [130, 130], PAD, "\u25b6", "RIGHT",
            [{"type": "Button"}, {"type": "ButtonControl"}]),
        pad("Wheel", [0, 0], [30, 30], [220, 220], PAD, "\u2638", "DRAG TO STEER",
            [{"type": "SteeringWheel"}], icon_font=110),
        ui_button("CameraButton", "CAMERA", [1, 1], [-20, -20], "CamChange", target="CarSelection",
                  cls="CarSelection", size=(130, 60), color="#34495ecc", key="camera", hint="C",
                  font=20),
        ui_button("SteerBtn", "USE WHEEL", [0, 1], [20, -160], "ChangeControl", size=(170, 50),
                  color="#8e44adcc", font=18),
        dict(ui_button("TouchBtn", "USE PADS", [0, 1], [20, -160], "ChangeControl",
                       size=(170, 50), color="#16a085cc", font=18), active=False),
    ])


def caption(value, x, y):
    return obj("Caption", [text(value, [120, 36], 18, anchor=[0, 1], pivot=[0, 1],
                                position=[x, y], align="left", color="#ffffffaa",
                                raycastTarget=False)])


# The run's time under the card and the control-scheme button, and the split difference beside
# it at a save point. The texts are placed within the box.
def run_time():
    left = dict(anchor=[0, 1], pivot=[0, 1], align="left", raycastTarget=False)
    return obj("RunTime", [image([0, 1], [20, -212], [280, 44], "#0b0f17aa",
                                 raycastTarget=False)], [
        obj("Time", [text("0:00.00", [150, 40], 28, position=[12, -2], **left)]),
        obj("Split", [text("", [110, 40], 26, position=[166, -2], **left)], active=False),
    ])


def hud():
    levels = ["GamePlayButtons/LevelTimer"] * TIMED_LEVELS
    value = dict(anchor=[0, 1], pivot=[0, 1], align="left", raycastTarget=False)
    hearts = obj("Hearts", children=[
        obj(f"LifeHeart{i + 1}", [text("\u2665", [36, 36], 30, anchor=[0, 1], pivot=[0, 1],
                                       position=[34 + 34 * i, -32], color="#e74c3cff",
                                       raycastTarget=False)])
        for i in range(3)])
    # Lives, pickups and coins, one row each: icon, figure, what it counts. The hearts and the
    # pickup icon and count are the car's own references (GamePlayButtons/Hearts, /Diamond and
    # /Coins), placed over the card's first two rows.
    card = obj("Card", [image([0, 1], [20, -20], [280, 130], "#0b0f17aa", raycastTarget=False,
                              cornerRadius=14)], [
        dict(caption("LIVES", 150, -12), name="LivesCaption"),
        dict(caption("PICKUPS", 150, -50), name="PickupsCaption"),
        obj("CoinIcon", [icon_widget("coin", [0, 1], [18, -92], 28, color="#f4d03fff")]),
        obj("Balance", [text("0", [90, 36], 26, position=[56, -88], **value),
                        {"type": "KeyReadout", "key": "coins", "text": "."}]),
        dict(caption("COINS", 150, -88), name="CoinsCaption"),
    ])
    speedo = obj("Speedometer", [
        image([1, 1], [-20, -100], [200, 96], "#0b0f17aa", raycastTarget=False),
        {"type": "Speedometer", "camera": "ChaseCamera", "readout": "./Readout",
         "gauge": "./Gauge"},
    ], [
        obj("Readout", [text("0", [120, 56], 44, anchor=[0, 1], pivot=[0, 1], position=[10, -6],
                             align="right", raycastTarget=False)]),
        obj("Unit", [text("km/h", [60, 30], 18, anchor=[0, 1], pivot=[0, 1], position=[134, -26],
                          align="left", color="#ffffffaa", raycastTarget=False)]),
        obj("GaugeBack", [image([0, 0], [12, 12], [176, 14], "#ffffff33", raycastTarget=False)]),
        obj("Gauge", [image([0, 0], [12, 12], [176, 14], "#2ecc71ff", fill="horizontal",
                            fillAmount=0, raycastTarget=False)]),
    ])
    return obj("GamePlayButtons", [
        {"type": "Canvas", "sortOrder": 2},
        {"type": "LevelCompAnalyticss", "Levels": levels,
         "comment": "Switches the time limit on for the timed levels only."},
    ], [
        card,
        hearts,
        obj("Diamond", [text("\u25c6", [36, 36], 28, anchor=[0, 1], pivot=[0, 1],
                             position=[34, -70], color="#1abc9cff", raycastTarget=False)]),
        obj("Coins", [text("0", [90, 36], 26, position=[76, -70], **value)]),
        # The time and the half-way arrows sit in the right-hand column under the speed, clear
        # of the start lights, which stand in the middle of the top of the view at the start.
        obj("Arrow1", [text("\u25b6 FIRST HALF", [240, 28], 19, anchor=[1, 1], pivot=[1, 1],
                            position=[-20, -356], align="right", color="#f1c40fff",
                            raycastTarget=False)]),
        obj("Arrow2", [text("\u25b6\u25b6 SECOND HALF", [240, 28], 19, anchor=[1, 1],
                            pivot=[1, 1], position=[-20, -356], align="right",
                            color="#f1c40fff", raycastTarget=False)], active=False),
        with_component(ui_button("PauseButton", "PAUSE", [1, 1], [-160, -20], "Pause",
                                 size=(130, 60), key="back", hint="Esc", font=20, icon="pause"),
                       {"type": "FocusPause"}, {"type": "KeyShortcut", "key": "pause"}),
        ui_button("SkipButton", "SKIP LEVEL", [1, 1], [-300, -20], "callRewards",
                  size=(130, 60), color="#7d3c98ee", font=18),
        # The way out of any position, at a crash zone's cost, gone with the rest of the HUD at the
        # finish; its hint shows when the car has stood with the throttle held for a while.
        with_component(ui_button("ResetButton", "RESET", [1, 1], [-20, -210], "ResetCar",
                                 target="GamePlayButtons/ResetButton", cls="CarReset", size=(130, 50),
                                 color="#c0392bcc", key="reset", hint="R", font=18),
                       {"type": "CarReset", "hint": "GamePlayButtons/StuckHint"}),
        obj("StuckHint", [image([0.5, 0.5], [0, 90], [620, 48], "#0b0f17cc",
                                raycastTarget=False)],
            [obj("Label", [text("STUCK?  PRESS R OR RESET: BACK TO THE LAST SAVE POINT",
                                [600, 40], 20, raycastTarget=False, color="#f1c40fff")])],
            active=False),
        speedo,
        run_time(),
        # Tricks pop up just below the middle of the view, under the "-1 LIFE" cue and clear of
        # the messages at the top and the pads in the corners, each on a dark band: the car
        # is behind them.
        obj("Stunts", children=[
            obj("Trick", [image([0.5, 0.5], [0, -40], [640, 46], "#0b0f17bb",
                                raycastTarget=False)],
                [obj("Text", [text("", [630, 44], 30, color="#f4d03fff", raycastTarget=False)])],
                active=False),
            obj("Combo", [image([0.5, 0.5], [0, -86], [340, 38], "#0b0f17bb",
                                raycastTarget=False)],
                [obj("Text", [text("", [330, 36], 22, color="#ffffffee", raycastTarget=False)])],
                active=False)]),
        # A lost life says so in the middle of the screen for a moment.
        obj("LifeLost", [{"type": "LifeLostCue", "cue": "GamePlayButtons/LifeLost/Cue"}], [
            obj("Cue", [text("\u22121 LIFE", [300, 70], 56, anchor=[0.5, 0.55], pivot=[0.5, 0.5],
                             color="#e74c3cff", raycastTarget=False)], active=False)]),
        obj("LevelTimer", [
            text("150", [200, 50], 40, anchor=[1, 1], pivot=[1, 1], position=[-20, -300]),
            {"type": "TimerTest", "levelTime": "."},
        ], [obj("Caption", [text("TIME LEFT", [200, 24], 18, anchor=[0.5, 1], pivot=[0.5, 0],
                                 position=[0, 0], color="#ffffffaa", raycastTarget=False)])],
            active=False),
    ])


# Panels sit in the middle of the screen, one at a time in the normal flow; where two can be up
# together the later child draws on top and covers the earlier one completely. Each takes the
# menus' keyboard and pad focus, starting on `first`; `back` is the button Escape presses.
def panel(name, title, children, components=None, size=(700, 460), first=None, back=None,
          stars=False, card="#121c2dd6"):
    focus = {"type": "FocusPanel"}
    if first:
        focus["first"] = f"./{first}"
    if back:
        focus["back"] = f"./{back}"
    # The panel's own image only takes the presses; its card is drawn in its place, see-through
    # over the level (all but opaque where it comes up over another panel), with the title on a
    # bar across the top. `stars` sets a star either side of
    # the title, for the panels of a finish.
    comps = [image([0.5, 0.5], [0, 0], list(size), "#00000000"), focus,
             {"type": "PanelCard", "title": "./Title", "cornerRadius": 18, "color": card}] + \
        (components or [])
    kids = [obj("Title", [text(title, [600, 64], 40, anchor=[0.5, 1], pivot=[0.5, 1],
                               position=[0, -18], raycastTarget=False)])] + children
    if stars:
        half = text_width(title, 40) / 2 + 34
        kids += [obj(f"Star{side}", [icon_widget("star", [0.5, 1], [x, -30], 40,
                                                 color="#f4d03fff")])
                 for side, x in (("Left", -half), ("Right", half))]
    return obj(name, comps, kids, active=False)


# Messages have a slot each, so two at once never print over each other: the ones about play
# under the time at the top, the ones about a refused continue under the fail panel.
MESSAGE_SLOTS = {"CheckpointMsg": ([0.5, 1], -158), "WaitMsg": ([0.5, 1], -214),
                 "MyMsg": ([0.5, 0], 72), "Msg2": ([0.5, 0], 18)}


def message(name, value):
    anchor, y = MESSAGE_SLOTS[name]
    return obj(name, [image(anchor, [0, y], [560, 48], "#000000cc", raycastTarget=False),
                      ], [obj("Text", [text(value, [560, 48], 24, raycastTarget=False)])],
               active=False)


# The run's time, the best, the medal and "NEW BEST", then the run's stunt score and its best,
# between the score rows and the buttons.
def run_result():
    return obj("RunResult", [{"type": "RunResult", "timeText": "./Time", "bestText": "./Best",
                              "medalText": "./Medal", "newBest": "./NewBest"}], [
        obj("Time", [text("RUN -", [200, 32], 22, position=[-210, -84])]),
        obj("Best", [text("BEST -", [200, 32], 22, position=[0, -84], color="#ffffffcc")]),
        obj("Medal", [text("", [200, 32], 22, position=[210, -84], color="#f4d03fff")]),
        obj("NewBest", [text("NEW BEST", [240, 26], 18, position=[0, -112],
                             color="#2ecc71ff")], active=False),
        obj("Stunts", [text("STUNTS 0   BEST -", [520, 30], 22, position=[0, -142],
                            color="#f4d03fff"),
                       {"type": "StuntResult", "line": "."}]),
    ])


def level_ui():
    rows = []
    for i, (label, field) in enumerate([("TIME", "TIME"), ("SAVE POINTS", "SAVEPOINTS"),
                                        ("NO CRASH", "NOCRASH"), ("TOTAL", "TOTAL")]):
        rows.append(obj(f"Text{i + 1}", [text(label, [300, 40], 28, position=[-120, 90 - 44 * i])],
                        [obj(field, [text("0", [150, 40], 28, position=[230, 0])])], active=False))
    # The caption names the level under the panel's title instead of repeating it.
    captions = [obj(f"Caption{n:02d}", [text(f"LEVEL {n}", [600, 40], 26, position=[0, 160],
                                             color="#f4d03fff")], active=False)
                for n in range(1, LEVELS + 1)]
    return obj("LevelUI", [{"type": "Canvas", "sortOrder": 3}], [
        panel("PausePanel", "PAUSED", [
            with_component(ui_button("Resume", "RESUME", [0.5, 0.5], [0, 60], "Resume",
                                     size=(280, 70), key="back", hint="Esc", icon="play", font=23),
                           {"type": "KeyShortcut", "key": "pause"}),
            ui_button("Restart", "RESTART LEVEL", [0.5, 0.5], [0, -20], "Restart", size=(280, 70),
                      icon="restart"),
            ui_button("Menu", "MAIN MENU", [0.5, 0.5], [0, -100], "Menu", size=(280, 70), icon="home",
                      font=23),
            ui_button("Ghost", "GHOST: ON", [0.5, 0.5], [-150, -180], "Toggle", target="Ghost",
                      cls="GhostCar", size=(280, 56), color="#5d6d7eee", font=22),
            ui_button("Controls", "CONTROLS", [0.5, 0.5], [150, -180], "ShowControls",
                      target="DesktopSettings", cls="SettingsMenu", size=(280, 56), font=22,
                      icon="gear"),
        ], [{"type": "SoundController"}, {"type": "BannerHide"}], first="Resume"),
        panel("LevelFailPanel", "LEVEL FAILED", [
            ui_button("Continue", "CONTINUE (20 COINS)", [0.5, 0.5], [0, 70], "SetPositionsOfPlayer",
                      size=(360, 64), icon="play", font=22),
            ui_button("Restart", "RESTART LEVEL", [0.5, 0.5], [0, -4], "Restart", size=(360, 64),
                      icon="restart", font=22),
            ui_button("Menu", "MAIN MENU", [0.5, 0.5], [0, -78], "Menu", size=(360, 64), icon="home",
                      font=22),
            ui_button("Skip", "SKIP LEVEL (WATCH AD)", [0.5, 0.5], [0, -152], "callRewards",
                      size=(360, 64), color="#7d3c98ee", icon="video", font=22),
        ], [{"type": "GamePlayAds"}], first="Continue"),
        panel("RewardPanel", "FINISHED!", [
            obj("Caption", [text("BONUS COINS", [300, 36], 24, position=[0, 110],
                                 color="#ffffffaa")]),
            obj("BonusCoins", [text("0", [300, 80], 60, position=[0, 40], color="#f4d03fff")]),
            ui_button("Confirm", "COLLECT", [0.5, 0.5], [0, -130], "ClickOnConformed",
                      size=(280, 70), color="#229954ee", icon="coin"),
        ], [{"type": "CompleteStars", "_CompleteLvlCoins": "./BonusCoins"}], first="Confirm",
            stars=True),
        # Shown over the reward panel (which stays up), so it is as wide and taller; no wider,
        # or the large banner in the bottom-right corner covers its corner in a 1280 x 720 window.
        panel("LevelCompletePanel", "LEVEL COMPLETE", [
            *rows,
            obj("Captions", children=captions),
            run_result(),
            ui_button("Restart", "PLAY AGAIN", [0.5, 0.5], [-230, -200], "Restart",
                      size=(220, 64), icon="restart", font=22),
            ui_button("Menu", "MAIN MENU", [0.5, 0.5], [0, -200], "Menu", size=(220, 64),
                      icon="home", font=22),
            ui_button("Next", "NEXT LEVEL", [0.5, 0.5], [230, -200], "Next", size=(220, 64),
                      color="#229954ee", icon="next", font=22),
            ui_button("WatchReplay", "WATCH REPLAY", [0.5, 0.5], [0, -272], "Watch",
                      target="Replay", cls="ReplayPlayback", size=(260, 56), color="#7d3c98ee"),
        ], [
            {"type": "LevelLock"},
            {"type": "TextShowing", "TIME": "./Text1/TIME", "SAVEPOINTS": "./Text2/SAVEPOINTS",
             "NOCRASH": "./Text3/NOCRASH", "TOTAL": "./Text4/TOTAL", "Text1": "./Text1",
             "Text2": "./Text2", "Text3": "./Text3", "Text4": "./Text4"},
            {"type": "LevelCompAnalyticss",
             "Levels": [f"LevelUI/LevelCompletePanel/Captions/Caption{n:02d}"
                        for n in range(1, LEVELS + 1)]},
            {"type": "GamePlayAds"},
        ], size=(700, 600), first="Next", stars=True, card="#121c2dfa"),
        panel("RatePanel", "ENJOYING THE GAME?", [
            ui_button("Rate", "RATE THE GAME", [0.5, 0.5], [0, 20], "RateUs", size=(280, 70)),
            ui_button("Later", "MAYBE LATER", [0.5, 0.5], [0, -60], "closeFailPanel",
                      size=(280, 70)),
        ], first="Later", back="Later"),
        message("MyMsg", "Not enough coins: a continue costs 20."),
        message("Msg2", "No save point passed yet."),
        message("WaitMsg", "Back to the last save point..."),
        message("CheckpointMsg", "Save point!"),
        obj("LoadingCanvas", [image([0.5, 0.5], [0, 0], [1280, 720], "#000000ff", stretch=True)],
            [obj("Text", [text("LOADING...", [600, 80], 48, raycastTarget=False)])], active=False),
    ])


def replay():
    """First in the file, so that in a replay it switches the level's flow off before that wakes."""
    status = text("REPLAY", [1240, 40], 22, anchor=[0.5, 1], pivot=[0.5, 1], position=[0, -12],
                  raycastTarget=False)
    return obj("Replay", [{"type": "ReplayPlayback", "ghost": "Ghost", "camera": "ChaseCamera",
                           "flow": ["GamePlay", "Music", "CarSelection", "Cars", "VkCanvas",
                                    "GamePlayButtons", "LevelUI", "Loadingcam"],
                           "hud": "Replay/Hud", "status": "Replay/Hud/Status"}],
               [obj("Hud", [{"type": "Canvas"}], [obj("Status", [status])], active=False)])


def scene():
    return {
        "scene": "level",
        "comment": "Generated by tools/make-level-scene.py. File order is start order: the "
                   "level roots place the cars before the cars' checkpoint controllers start.",
        "objects": [
            replay(),
            materials(),
            obj("Sky", [{"type": "Sky", "material": "Materials/Sky1"}]),
            game_play(),
            music(),
            level_selection(),
            # A landmark beside the start in the sky's colour: a pillar standing on the ground
            # (which lies 15 to 55 m under the start in the twenty levels), not a block hung in
            # the air beside the road.
            obj("CommonCube", [mesh("box", [4, 60, 4], "#5dade2ff", material="Materials/Cube1")],
                position=[-14, -26, 30]),
            car_selection(),
            obj("Cars", children=[car(n) for n in range(1, 7)]),
            ghost(),
            obj("ChaseCamera", [{"type": "Camera", "fieldOfView": 50, "depth": 0, "enabled": False},
                                {"type": "ChaseCamera", "minFov": 50, "maxFov": 70}],
                position=[0, 3, -7]),
            obj("Loadingcam", [{"type": "Camera", "depth": 5}], active=False),
            vk_canvas(),
            hud(),
            level_ui(),
            # The controls screen the pause panel opens, over the level's panels.
            desktop_settings(with_settings=False),
            {"prefab": "prefabs/frame_stats.json"},
        ],
    }


def render(data):
    return json.dumps(data, indent=1) + "\n"


def outputs():
    files = {}
    for i, cls in enumerate(INTRO):
        files[PREFABS / f"start_area_{i + 1}.json"] = start_area(cls)
    files[SCENES / "level.json"] = scene()
    return files


def main():
    # --check: exit 1 naming the files that differ from what this script writes (a CTest).
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in outputs().items():
        text = render(data)
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(str(path.relative_to(ROOT)))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
    if stale:
        print("stale, run python3 tools/make-level-scene.py: " + ", ".join(stale))
        sys.exit(1)


if __name__ == "__main__":
    main()
