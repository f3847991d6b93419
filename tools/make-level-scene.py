#!/usr/bin/env python3
"""Writes the level scene (assets/scenes/level.json) and its level prefabs.

The scene is data; this script only saves typing the twenty level roots, the six car slots
and the panels. Edit here and run it again (`python3 tools/make-level-scene.py`), or edit the
JSON by hand once the real tracks replace the short test tracks.

File order is start order: the controller first, then the level roots (their start point
places the cars), then CarSelection and the car slots (the car's checkpoint controller then
records the placed pose).
"""
import json
import pathlib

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


def ui_button(name, label, anchor, position, op, target="GamePlay", cls="GamePlay",
              size=(220, 70), color="#2980b9ee", key=None):
    comps = [image(anchor, position, list(size), color), button("click", target, cls, op)]
    if key:
        comps.append(shortcut(key))
    return obj(name, comps, [obj("Label", [text(label, list(size), 26, raycastTarget=False)])])


def shortcut(key):
    # The keyboard works the button as a pointer would (desktop players).
    return {"type": "KeyShortcut", "key": key}


def zone(name, tag, position, size, color, children=None):
    return obj(name, [
        mesh("box", size, color),
        {"type": "BoxCollider", "isTrigger": True, "size": size},
    ], children, tag=tag, position=position)


# ---------------------------------------------------------------- the level prefabs

def level_track():
    """One short test track: every zone kind a level needs, along a straight road."""
    ground = obj("Ground", [mesh("box", [30, 1, 260], "#6b8e4eff", texture="grass"),
                            {"type": "MeshCollider"}], position=[0, -0.5, 100])
    road = obj("Track", [
        {"type": "Track", "width": 8,
         "pieces": ["start length=20", "straight length=160", "curve angle=30 radius=40 turn=left",
                    "finish length=20"]},
        mesh("box", [1, 1, 1], "#555b61ff"), {"type": "MeshCollider"}], position=[0, 0.01, 0])
    ramp = obj("Ramp", [mesh("ramp", [8, 1.5, 10], "#d9a441ff", texture="metal"),
                        {"type": "MeshCollider"}],
               position=[0, 0, 100])
    start = obj("StartPoint", position=[0, 1.0, 0])
    save_point = zone("SavePoint", "SavePoint", [0, 1.5, 40], [8, 3, 1], "#3498db66",
                      [obj("Marker", [mesh("cylinder", [0.6, 3, 0.6], "#3498dbff"),
                                      {"type": "RotateCheckpoint"}],
                           active=False, position=[4.5, 0, 0])])
    save_point2 = zone("SavePoint2", "SavePoint", [0, 1.5, 120], [8, 3, 1], "#3498db66",
                       [obj("Marker", [mesh("cylinder", [0.6, 3, 0.6], "#3498dbff")],
                            active=False, position=[4.5, 0, 0])])
    pickups = [zone(f"Diamond{i + 1}", "Diamonds", [0, 1.0, z], [1.2, 1.2, 1.2], "#1abc9cff")
               for i, z in enumerate([20, 60, 140])]
    return obj("LevelTrack", [
        {"type": "PlayerPosition", "playerPosition": "./StartPoint",
         "player1": "Cars/Car1", "player2": "Cars/Car2", "player3": "Cars/Car3",
         "player4": "Cars/Car4"},
    ], [
        ground, road, ramp, start, save_point,
        *pickups,
        zone("Half", "half", [0, 1.5, 80], [8, 3, 1], "#f1c40f44"),
        save_point2,
        zone("CrashZone", "GameOver", [16, 1.5, 60], [6, 3, 20], "#7f8c8d88"),
        zone("Fire", "fire", [-16, 1.5, 60], [6, 3, 20], "#e67e2244",
             [obj("Flames", [{"type": "ParticleEmitter", "kind": "fire", "rate": 70,
                              "lifetime": 1.1, "size": 1.4, "velocity": [0, 2.2, 0],
                              "spread": 0.35, "area": [6, 0.2, 20]}], position=[0, -1.4, 0])]),
        zone("Finish", "Finish", [0, 2, 200], [8, 4, 2], "#ecf0f1aa"),
    ])


def intro_camera():
    return obj("IntroCamera", [
        {"type": "Camera", "fieldOfView": 55, "depth": 1},
        {"type": "AnimationPlayer", "times": [0, 10], "positions": [12, 6, -14, -12, 6, -8]},
    ], position=[12, 6, -14], rotation=[15, -40, 0])


def lights(prefix, xs, color):
    return [obj(f"{prefix}{i + 1}" if len(xs) > 1 else prefix,
                [mesh("sphere", [0.6, 0.6, 0.6], color)], active=False, position=[x, 4, 8])
            for i, x in enumerate(xs)]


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
                    *lights("YellowLight", [-1, 0, 1], "#f1c40fff")]
    elif cls == "StartPoints2Anim":
        fields = {"AnimCube": "./AnimCube", "RedLight": "./RedLight", "GreenLight": "./GreenLight",
                  "YellowLight": "./YellowLight", "Water": "./Water"}
        children = [intro_camera(), beep(), spinner("AnimCube", 5),
                    *lights("RedLight", [0], "#e74c3cff"),
                    *lights("GreenLight", [0], "#2ecc71ff"),
                    *lights("YellowLight", [0], "#f1c40fff"),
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


def level_roots():
    roots = []
    for n in range(1, LEVELS + 1):
        roots.append({"prefab": "prefabs/level_track.json", "name": f"Level{n:02d}",
                      "active": False,
                      "children": [{"prefab": f"prefabs/start_area_{(n - 1) % 4 + 1}.json"}]})
    return roots


def level_selection():
    return obj("LevelSeletion", [{
        "type": "LevelSeletion",
        "levels": [f"LevelSeletion/Level{n:02d}" for n in range(1, LEVELS + 1)],
        "sky1": "Materials/Sky1", "sky2": "Materials/Sky2", "sky3": "Materials/Sky3",
        "Cube1": "Materials/Cube1", "Cube2": "Materials/Cube2", "Cube3": "Materials/Cube3",
        "CommonCube": "CommonCube",
    }], level_roots())


CAR_COLOURS = ["#c0392bff", "#2471a3ff", "#229954ff", "#d4ac0dff", "#7d3c98ff", "#707b7cff"]


def car(n):
    return {
        "prefab": "prefabs/proving_car.json", "name": f"Car{n}", "active": False,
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
            {"type": "CheckpointController", "msg": "LevelUI/CheckpointMsg",
             "checkpointSound": "./CheckpointSound"},
        ],
        "children": [
            obj("Body", [{"type": "MeshRenderer", "color": CAR_COLOURS[n - 1]}]),
            obj("Cabin", [{"type": "MeshRenderer", "color": CAR_COLOURS[n - 1]}]),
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


def car_selection():
    c = {"type": "CarSelection", "myCam": "ChaseCamera", "ParticalEffect": "Cars/Car1/NitroEffect",
         "car1_Blight": "Materials/BrakeLight"}
    for n in range(1, 7):
        c[f"car{n}"] = f"Cars/Car{n}"
        c[f"Cams_{n}"] = f"Cars/Car{n}"
    return obj("CarSelection", [c])


def label(value, font=24):
    # Drawn over its button; it must not take the press itself.
    return [obj("Label", [text(value, [120, 40], font, raycastTarget=False)])]


def vk_canvas():
    pad = "#ecf0f1aa"
    return obj("VkCanvas", [
        {"type": "Canvas", "enabled": False, "sortOrder": 1},
        {"type": "DrivingButtons", "gasButton": "VkCanvas/Race", "brakeButton": "VkCanvas/Brake",
         "leftButton": "VkCanvas/Left", "rightButton": "VkCanvas/Right",
         "steeringWheel": "VkCanvas/Wheel"},
    ], [
        obj("Race", [image([1, 0], [-40, 40], [140, 140], "#2ecc71cc"),
                     button("press", "CarSelection", "CarSelection", "RacePressFun",
                            releaseTarget="CarSelection", releaseClass="CarSelection",
                            releaseOperation="RaceReleaseFun"),
                     {"type": "ButtonControl"}], label("GAS")),
        obj("WheelRace", [image([1, 0], [-40, 200], [120, 120], "#27ae60cc"),
                          {"type": "ButtonControl"}], label("GAS")),
        obj("Brake", [image([1, 0], [-200, 40], [140, 140], "#e74c3ccc"),
                      button("press", "CarSelection", "CarSelection", "brakePressFun",
                             releaseTarget="CarSelection", releaseClass="CarSelection",
                             releaseOperation="brakeReleaseFun"),
                      {"type": "ButtonControl"}], label("BRAKE")),
        obj("Nitro", [image([1, 0], [-120, 360], [110, 110], "#f39c12cc"),
                      button("press", "CarSelection", "CarSelection", "NitroSpeed_Down",
                             releaseTarget="CarSelection", releaseClass="CarSelection",
                             releaseOperation="NitroSpeed_Up"), shortcut("nitro")],
                      label("NITRO", 20)),
        obj("CameraButton", [image([1, 1], [-30, -30], [90, 90], "#34495ecc"),
                             button("click", "CarSelection", "CarSelection", "CamChange"),
                             shortcut("camera")],
                             label("CAM", 20)),
        obj("Left", [image([0, 0], [40, 40], [130, 130], pad), {"type": "ButtonControl"}],
            label("\u25c0", 40)),
        obj("Right", [image([0, 0], [200, 40], [130, 130], pad), {"type": "ButtonControl"}],
            label("\u25b6", 40)),
        obj("Wheel", [image([0, 0], [400, 40], [200, 200], "#bdc3c7aa"), {"type": "SteeringWheel"}],
            label("STEER")),
        obj("SteerBtn", [image([0, 1], [30, -200], [90, 60], "#8e44adcc"),
                         button("click", "GamePlay", "GamePlay", "ChangeControl")],
            label("WHEEL", 16)),
        obj("TouchBtn", [image([0, 1], [30, -200], [90, 60], "#16a085cc"),
                         button("click", "GamePlay", "GamePlay", "ChangeControl")],
            label("PADS", 16), active=False),
    ])


def hud():
    levels = ["GamePlayButtons/LevelTimer"] * TIMED_LEVELS
    return obj("GamePlayButtons", [
        {"type": "Canvas", "sortOrder": 2},
        {"type": "LevelCompAnalyticss", "Levels": levels,
         "comment": "Switches the time limit on for the timed levels only."},
    ], [
        obj("Hearts", children=[
            obj(f"LifeHeart{i + 1}", [image([0, 1], [30 + 60 * i, -30], [50, 50], "#e74c3cff")])
            for i in range(3)]),
        obj("Diamond", [image([0, 1], [30, -100], [40, 40], "#1abc9cff")]),
        obj("Coins", [text("0", [120, 40], 30, anchor=[0, 1], pivot=[0, 1], position=[80, -100])]),
        obj("Arrow1", [image([0.5, 1], [-60, -30], [50, 50], "#f1c40fff")]),
        obj("Arrow2", [image([0.5, 1], [60, -30], [50, 50], "#f1c40fff")], active=False),
        ui_button("PauseButton", "II", [1, 1], [-140, -30], "Pause", size=(70, 70), key="back"),
        ui_button("SkipButton", "SKIP", [1, 1], [-230, -30], "callRewards", size=(80, 70)),
        obj("LevelTimer", [
            text("150", [160, 50], 40, anchor=[0.5, 1], pivot=[0.5, 1], position=[0, -90]),
            {"type": "TimerTest", "levelTime": "."},
        ], active=False),
    ])


def panel(name, title, children, components=None, color="#1b2631dd"):
    comps = [image([0.5, 0.5], [0, 0], [700, 460], color)] + (components or [])
    kids = [obj("Title", [text(title, [600, 70], 44, anchor=[0.5, 1], pivot=[0.5, 1],
                               position=[0, -20], raycastTarget=False)])] + children
    return obj(name, comps, kids, active=False)


def message(name, value):
    return obj(name, [image([0.5, 0.5], [0, 200], [600, 70], "#000000bb"),
                      ], [obj("Text", [text(value, [600, 70], 28, raycastTarget=False)])],
               active=False)


def level_ui():
    rows = []
    for i, (label, field) in enumerate([("TIME", "TIME"), ("SAVE POINTS", "SAVEPOINTS"),
                                        ("NO CRASH", "NOCRASH"), ("TOTAL", "TOTAL")]):
        rows.append(obj(f"Text{i + 1}", [text(label, [300, 40], 28, position=[-120, 110 - 45 * i])],
                        [obj(field, [text("0", [150, 40], 28, position=[230, 0])])], active=False))
    captions = [obj(f"Caption{n:02d}", [text(f"LEVEL {n} COMPLETE", [600, 50], 30,
                                             position=[0, 150])], active=False)
                for n in range(1, LEVELS + 1)]
    return obj("LevelUI", [{"type": "Canvas", "sortOrder": 3}], [
        panel("PausePanel", "PAUSED", [
            ui_button("Resume", "RESUME", [0.5, 0.5], [0, 60], "Resume", key="back"),
            ui_button("Restart", "RESTART", [0.5, 0.5], [0, -20], "Restart"),
            ui_button("Menu", "MENU", [0.5, 0.5], [0, -100], "Menu"),
        ], [{"type": "SoundController"}, {"type": "BannerHide"}]),
        panel("LevelFailPanel", "LEVEL FAILED", [
            ui_button("Continue", "CONTINUE (20 COINS)", [0.5, 0.5], [0, 60], "SetPositionsOfPlayer",
                      size=(340, 70)),
            ui_button("Restart", "RESTART", [0.5, 0.5], [0, -20], "Restart"),
            ui_button("Menu", "MENU", [0.5, 0.5], [0, -100], "Menu"),
            ui_button("Skip", "SKIP LEVEL", [0.5, 0.5], [0, -180], "callRewards"),
        ], [{"type": "GamePlayAds"}]),
        panel("RewardPanel", "LEVEL BONUS", [
            obj("BonusCoins", [text("0", [300, 80], 60)]),
            ui_button("Confirm", "OK", [0.5, 0.5], [0, -130], "ClickOnConformed"),
        ], [{"type": "CompleteStars", "_CompleteLvlCoins": "./BonusCoins"}]),
        panel("LevelCompletePanel", "LEVEL COMPLETE", [
            *rows,
            obj("Captions", children=captions),
            ui_button("Next", "NEXT", [0.5, 0.5], [160, -180], "Next"),
            ui_button("Restart", "RESTART", [0.5, 0.5], [-160, -180], "Restart"),
            ui_button("Menu", "MENU", [0.5, 0.5], [0, -100], "Menu"),
        ], [
            {"type": "LevelLock"},
            {"type": "TextShowing", "TIME": "./Text1/TIME", "SAVEPOINTS": "./Text2/SAVEPOINTS",
             "NOCRASH": "./Text3/NOCRASH", "TOTAL": "./Text4/TOTAL", "Text1": "./Text1",
             "Text2": "./Text2", "Text3": "./Text3", "Text4": "./Text4"},
            {"type": "LevelCompAnalyticss",
             "Levels": [f"LevelUI/LevelCompletePanel/Captions/Caption{n:02d}"
                        for n in range(1, LEVELS + 1)]},
            {"type": "GamePlayAds"},
        ]),
        panel("RatePanel", "ENJOYING THE GAME?", [
            ui_button("Rate", "RATE", [0.5, 0.5], [0, 20], "RateUs"),
            ui_button("Later", "LATER", [0.5, 0.5], [0, -60], "closeFailPanel"),
        ]),
        message("MyMsg", "Not enough coins: a continue costs 20."),
        message("Msg2", "No save point passed yet."),
        message("WaitMsg", "Back to the last save point..."),
        message("CheckpointMsg", "Save point!"),
        obj("LoadingCanvas", [image([0.5, 0.5], [0, 0], [1280, 720], "#000000ff", stretch=True)],
            [obj("Text", [text("LOADING...", [600, 80], 48, raycastTarget=False)])], active=False),
    ])


def scene():
    return {
        "scene": "level",
        "comment": "Generated by tools/make-level-scene.py. File order is start order: the "
                   "level roots place the cars before the cars' checkpoint controllers start.",
        "objects": [
            materials(),
            obj("Sky", [{"type": "Sky", "material": "Materials/Sky1"}]),
            game_play(),
            level_selection(),
            obj("CommonCube", [mesh("box", [4, 4, 4], "#5dade2ff", material="Materials/Cube1")],
                position=[-14, 2, 30]),
            car_selection(),
            obj("Cars", children=[car(n) for n in range(1, 7)]),
            obj("ChaseCamera", [{"type": "Camera", "fieldOfView": 50, "depth": 0, "enabled": False},
                                {"type": "ChaseCamera", "minFov": 50, "maxFov": 70}],
                position=[0, 3, -7]),
            obj("Loadingcam", [{"type": "Camera", "depth": 5}], active=False),
            vk_canvas(),
            hud(),
            level_ui(),
        ],
    }


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=1) + "\n")


def main():
    write(PREFABS / "level_track.json", level_track())
    for i, cls in enumerate(INTRO):
        write(PREFABS / f"start_area_{i + 1}.json", start_area(cls))
    write(SCENES / "level.json", scene())


if __name__ == "__main__":
    main()
