#!/usr/bin/env python3
"""Writes the map editor's own screens (docs/editor.md, docs/screens.md):

- content/prefabs/UI/PanelGridLevel.json: the map gallery (UIGirdLevel): title, back to the
  menu, a new map, and the scrolled list of entries, 335 units apart, newest at the top;
- content/prefabs/UI/LevelEntry.json: one gallery entry (UILevelGame): thumbnail, name, best
  score, play, edit, delete;
- content/prefabs/UI/PanelName.json: the name dialog (UIPanelName);
- content/prefabs/UI/PanelMapname.json: the finished-map dialog (UIPanelMapName).

Units are the canvas's 1920 x 1080 reference; every caption is a language key. The dialogs'
object names hold "PanelName" and "PanelMapname", words the editor's gestures keep off the map.
Run from anywhere: python3 tools/contentgen/editoruigen.py
"""
from common import write_prefab

DARK = [0.16, 0.19, 0.25, 1]
WHITE = [1, 1, 1, 1]
OUTLINE = [0.11, 0.15, 0.19, 1]


def widget(name, pos=(0, 0), size=(100, 100), comps=None, children=None, anchor=None, active=True, **widget_fields):
    w = {"type": "Widget", "size": list(size)}
    if anchor is not None:
        w["anchorMin"] = list(anchor)
        w["anchorMax"] = list(anchor)
    w.update(widget_fields)
    node = {"name": name, "position": [pos[0], pos[1]], "components": [w] + (comps or [])}
    if children:
        node["children"] = children
    if not active:
        node["active"] = False
    return node


def stretch(name, inset=(0, 0), comps=None, children=None):
    return widget(name, (0, 0), (-2 * inset[0], -2 * inset[1]), comps, children, anchorMin=[0, 0], anchorMax=[1, 1])


def label(name, pos, size, font, key=None, text="", color=WHITE, align=1, outline=0, wrap=False):
    comps = [{"type": "Label", "fontSize": font, "text": text, "color": color, "align": align}]
    if outline:
        comps[0]["outline"] = outline
        comps[0]["outlineColor"] = OUTLINE
    if wrap:
        comps[0]["wrap"] = True
    if key:
        comps.append({"type": "LangText", "key": key})
    return widget(name, pos, size, comps)


def sprite(name, spr, pos, size, color=None, children=None):
    c = {"type": "UiSprite", "sprite": spr}
    if color:
        c["color"] = color
    return widget(name, pos, size, [c], children)


def button(name, spr, action, pos, size, key=None, icon=None, font=40, anchor=None, active=True):
    kids = []
    if icon and key:
        kids.append(sprite("Icon", icon, (-size[0] / 2 + 52, 3), (52, 52)))
        kids.append(label("Caption", (26, 3), (size[0] - 110, size[1] - 20), font, key, outline=3))
    elif icon:
        kids.append(sprite("Icon", icon, (0, 3), (min(size) - 36, min(size) - 36)))
    elif key:
        kids.append(label("Caption", (0, 3), (size[0] - 30, size[1] - 20), font, key, outline=3))
    comps = [{"type": "UiSprite", "sprite": spr}]
    if action:
        comps.append({"type": "Button", "action": action})
    return widget(name, pos, size, comps, kids, anchor=anchor, active=active)


def tween_position(duration=0.25):
    return {"type": "TweenPosition", "enabled": False, "from": [0, 0, 0], "to": [0, 0, 0], "duration": duration,
            "curve": 2, "realTime": True}


def gallery():
    list_children = [
        widget("Grid", (0, 0), (0, 0)),
        widget("FinalList", (0, 320), (1200, 300), [tween_position()], [
            button("NewLevelTile", "tile", "NewLevel", (0, 0), (1200, 240), "newmap", font=48)]),
    ]
    listing = widget("ContentListLevel", (0, -70), (1300, 900), [
        {"type": "Dragger"},
        {"type": "DraggerScrollRect", "rectList": "ScrollRect/ContentListLevel", "limitUp": -70, "limitDown": 0},
        tween_position(0.3)], list_children)
    scroll = widget("ScrollRect", (0, -70), (1300, 920), [
        {"type": "ScrollView", "content": "ScrollRect/ContentListLevel", "vertical": True, "horizontal": False,
         "movementType": 2, "inertia": True, "clip": True}], [listing])
    return widget("PanelGridLevel", (0, 0), (0, 0), [
        {"type": "UiRect", "color": [0.13, 0.2, 0.32, 1]},
        {"type": "UIGirdLevel", "grid": "ScrollRect/ContentListLevel/Grid", "entryTemplate": {"prefab": "UI/LevelEntry"},
         "listLevelPos": "ScrollRect/ContentListLevel", "scrollRect": {"path": "ScrollRect", "component": "ScrollView"},
         "tweenList": {"path": "ScrollRect/ContentListLevel", "component": "TweenPosition"},
         "finalList": "ScrollRect/ContentListLevel/FinalList",
         "tweenFinalList": {"path": "ScrollRect/ContentListLevel/FinalList", "component": "TweenPosition"},
         "draggerScrollRect": {"path": "ScrollRect/ContentListLevel", "component": "DraggerScrollRect"},
         "emptyHint": "EmptyHint", "pos_x": 0, "pos_y": 320}], [
        scroll,
        widget("TitleBar", (0, -72), (640, 120), [{"type": "UiSprite", "sprite": "ribbon"}], [
            label("Title", (0, 6), (560, 90), 58, "mapsgallery", outline=4)], anchor=(0.5, 1)),
        button("BackToMenu", "btn_xanh_duong", "BackToMenu", (40 + 120, -72), (240, 104), "back", "arrow_left",
               anchor=(0, 1)),
        button("NewLevel", "btn_xanh", "NewLevel", (-40 - 170, -72), (340, 104), "newmap", anchor=(1, 1)),
        label("EmptyHint", (0, -160), (1100, 120), 42, "nomaps", wrap=True),
    ], anchorMin=[0, 0], anchorMax=[1, 1], touchable=True)


def entry():
    return widget("LevelEntry", (0, 0), (1200, 300), [
        {"type": "UiSprite", "sprite": "tile"},
        tween_position(0.3),
        {"type": "UILevelGame", "nameLevel": {"path": "NameLevel", "component": "Label"},
         "scoreLevel": {"path": "ScoreLevel", "component": "Label"},
         "tweenPosition": {"path": ".", "component": "TweenPosition"},
         "screenshot": {"path": "Thumb/Screenshot", "component": "UiSprite"},
         "imageBtn": {"path": "PlayLevel", "component": "UiSprite"}}], [
        widget("Thumb", (-440, 0), (270, 270), [{"type": "UiRect", "color": [0.1, 0.13, 0.19, 1]}], [
            widget("NoPicture", (0, 0), (250, 250), [{"type": "UiSprite", "sprite": "map_nopicture"}]),
            widget("Screenshot", (0, 0), (250, 250), [{"type": "UiSprite", "sprite": ""}])]),
        label("NameLevel", (90, 82), (720, 72), 50, color=DARK, align=0),
        label("ScoreLevel", (90, 16), (720, 56), 38, color=DARK, align=0),
        button("PlayLevel", "btn_xanh", "PlayLevel", (-60, -84), (280, 100), "play", "play"),
        button("EditLevel", "btn_xanh_duong", "EditLevel", (250, -84), (280, 100), "mapedit"),
        button("DeleteLevel", "btn_do", "DeleteLevel", (500, -84), (120, 100), icon="icon_trash"),
    ])


def drop_in():
    return {"type": "TweenPosition", "enabled": False, "from": [0, 800, 0], "to": [0, 0, 0], "duration": 0.3,
            "curve": 5, "realTime": True}


def name_dialog():
    field = widget("InputField", (0, 20), (720, 110), [
        {"type": "UiSprite", "sprite": "panel"},
        {"type": "TextField", "maxLength": 24, "textLabel": {"path": "InputField/Text", "component": "Label"},
         "placeholderLabel": {"path": "InputField/Placeholder", "component": "Label"},
         "caretColor": [0.12, 0.14, 0.2, 1]}], [
        stretch("Text", (24, 8), [{"type": "Label", "fontSize": 48, "text": "", "align": 0,
                                   "color": [0.12, 0.14, 0.2, 1]}]),
        stretch("Placeholder", (24, 8), [{"type": "Label", "fontSize": 48, "text": "", "align": 0,
                                          "color": [0.45, 0.48, 0.55, 1]}, {"type": "LangText", "key": "namemaphint"}]),
    ])
    return widget("PanelName", (0, 0), (900, 540), [
        {"type": "UiSprite", "sprite": "dialog"}, drop_in(), {"type": "Dialog", "modal": True, "closeOnBack": True},
        {"type": "UIPanelName", "inputField": {"path": "InputField", "component": "TextField"}}], [
        label("Title", (0, 200), (760, 90), 54, "namemaptitle", outline=4),
        field,
        button("NameNo", "btn_xam", "NameNo", (-190, -170), (300, 104), "cancel"),
        button("NameYes", "btn_xanh", "NameYes", (190, -170), (300, 104), "ok"),
        button("NameExit", "btn_round_do", "NameExit", (400, 230), (90, 90), icon="close"),
    ], active=False)


def finished_dialog():
    return widget("PanelMapname", (0, 0), (1040, 660), [
        {"type": "UiSprite", "sprite": "dialog"}, drop_in(), {"type": "Dialog", "modal": True, "closeOnBack": True},
        {"type": "UIPanelMapName", "nameMap": {"path": "NameMap", "component": "Label"}, "btnPlay": "MapPlay",
         "btnNonePlay": "MapPlayNone", "warningLabel": "Warning"}], [
        label("Title", (0, 262), (900, 90), 54, "mapsaved", outline=4),
        label("NameMap", (0, 160), (900, 80), 56, color=DARK),
        button("MapPlay", "btn_xanh", "MapPlay", (0, 30), (420, 130), "play", "play", font=54),
        button("MapPlayNone", "btn_xam", None, (0, 30), (420, 130), "play", "play", font=54, active=False),
        label("Warning", (0, -80), (900, 90), 34, "editoroverlap", color=[0.85, 0.2, 0.15, 1], wrap=True),
        button("MapRename", "btn_xanh_duong", "MapRename", (-345, -225), (220, 104), "rename", font=34),
        button("MapGallery", "btn_xanh_duong", "MapGallery", (-115, -225), (220, 104), "mapsgallery", font=34),
        button("MapMenu", "btn_vang", "MapMenu", (115, -225), (220, 104), "tomenu", font=34),
        button("MapExit", "btn_xanh", "MapExit", (345, -225), (220, 104), "keepediting", font=30),
    ], active=False)


def main():
    write_prefab("UI/PanelGridLevel", gallery())
    write_prefab("UI/LevelEntry", entry())
    write_prefab("UI/PanelName", name_dialog())
    write_prefab("UI/PanelMapname", finished_dialog())


if __name__ == "__main__":
    main()
