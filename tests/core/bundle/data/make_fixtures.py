#!/usr/bin/env python3
"""Writes the bundle fixtures with Python's own zipfile module: an ordinary settings
bundle and a hostile one. Run from this folder: python3 make_fixtures.py"""
import base64
import json
import zipfile


def row(action, name, filename, group, size, source=None, **extra):
    r = {"action": action, "name": name, "filename": filename, "group": group,
         "size": size, "icon": "default", "source": filename if source is None else source}
    r.update(extra)
    return r


def manifest(rows, version="1.6.03"):
    return json.dumps({"KerfXpertSoftware": {
        "guid": "Ab12Cd34Ef", "manifest": rows,
        "version": {"Bundle": "1.0", "KerfXpert": version}}}, indent=4)


def add(z, name, data, mode=None):
    info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
    info.compress_type = zipfile.ZIP_DEFLATED
    if mode is not None:
        info.create_system = 3
        info.external_attr = mode << 16
    z.writestr(info, data)


def plain():
    settings = json.dumps({"DefaultFontName": "Courier", "AutoSaveSeconds": 300,
                           "DeviceList": [{"Name": "Intruder", "Type": "Serial", "GUID": "ZZZ"}],
                           "RecentFiles": ["/elsewhere/x.kxpt2"]}, indent=4)
    hotkeys = json.dumps({"actionUndo": "Ctrl+Alt+Z"}, indent=4)
    presets = json.dumps({"Dark": {"gamma": 2.0}, "Shared": {"gamma": 1.5}}, indent=4)
    device = json.dumps({"DeviceList": [{
        "Name": "GRBL", "DisplayName": "Shop laser", "GUID": "ABCDEF1234", "Type": "Serial",
        "LastDevLibraryPath": "Wood.ckx",
        "Settings": {"CorrectionFile": "lens.cor",
                     "CorrectionData": base64.b64encode(b"LENS-CORRECTION-DATA").decode()}}]},
        indent=4)
    wood = b'<?xml version="1.0"?>\n<KerfXpertLibrary app_version="1.6.03" format="1"/>\n'
    art = b"ART-LIBRARY-BYTES" * 10
    vendor = json.dumps({"vendor_name": "Fenwold", "vendor_about": "Lasers", "vendor_url": "https://example.org",
                         "support_url": "https://example.org/help", "support_email": "help@example.org",
                         "banner_png": "", "device_png": ""}, indent=4)
    rows = [
        row("import-settings", "Settings", "settings.kxprefs", "Application", len(settings)),
        row("import-hotkeys", "Hotkeys", "hotkeys.json", "Application", len(hotkeys)),
        row("import-imagepresets", "Image Presets", "image_presets.kximg", "Application", len(presets)),
        row("import-device", "Shop laser", "ABCDEF1234.kxdev", "Devices", len(device),
            **{"link-name": "Wood", "link-filename": "Wood.ckx"}),
        row("import-cutlib", "Wood", "Wood.ckx", "Material Libraries", len(wood)),
        row("import-artlib", "Signs", "Signs.kxart", "Art Libraries", len(art)),
    ]
    with zipfile.ZipFile("plain.kxzip", "w") as z:
        add(z, "settings.kxprefs", settings)
        add(z, "hotkeys.json", hotkeys)
        add(z, "image_presets.kximg", presets)
        add(z, "ABCDEF1234.kxdev", device)
        add(z, "Wood.ckx", wood)
        add(z, "Signs.kxart", art)
        add(z, "vendor.json", vendor)
        add(z, "KerfXpertSoftware.json", manifest(rows))


def hostile():
    rows = [
        row("import-artlib", "Escape", "escape.kxart", "Art Libraries", 6, source="../../escape.kxart"),
        row("import-cutlib", "Absolute", "abs.ckx", "Material Libraries", 6, source="/tmp/kx-absolute.ckx"),
        row("import-cutlib", "Outside", "../../outside.ckx", "Material Libraries", 6, source=""),
        row("import-artlib", "Link", "link.kxart", "Art Libraries", 11),
        row("import-settings", "Settings", "settings.kxprefs", "Application", 1048577),
        row("import-hotkeys", "Hotkeys", "hotkeys.json", "Application", 7),
        row("import-artlib", "Missing", "missing.kxart", "Art Libraries", 3),
    ]
    with zipfile.ZipFile("hostile.kxzip", "w") as z:
        add(z, "escape.kxart", b"ESCAPE")
        add(z, "abs.ckx", b"ABSOLU")
        add(z, "../../outside.ckx", b"OUTSID")
        add(z, "link.kxart", b"/etc/passwd", mode=0o120777)
        add(z, "settings.kxprefs", b" " * 1048577)
        add(z, "hotkeys.json", b"garbage")
        add(z, "KerfXpertSoftware.json", manifest(rows))


def absurd():
    """Devices with values no device dialog takes: one that would become the current device,
    one whose entry is too large to be read at all."""
    wide = json.dumps({"DeviceList": [{
        "Name": "GRBL", "DisplayName": "Wide laser", "GUID": "WIDE123456", "Type": "Serial",
        "Width": 1e308, "Height": -5, "Settings": {"BaudRate": -9600}}]}, indent=4)
    long = json.dumps({"DeviceList": [{
        "Name": "GRBL", "DisplayName": "L" * 100000, "GUID": "../../escape", "Type": "Serial",
        "ReverseIntervals": [{"Speed": 100, "LineShift": 0.1, "StartAdjust": 0}] * 100000}]})
    fine = json.dumps({"DeviceList": [{
        "Name": "GRBL", "DisplayName": "Fine laser", "GUID": "FINE123456", "Type": "Serial",
        "Width": 600, "Height": 400, "Settings": {"BaudRate": 115200}}]}, indent=4)
    rows = [
        row("import-device", "Wide laser", "WIDE123456.kxdev", "Devices", len(wide)),
        row("import-device", "Long laser", "long.kxdev", "Devices", len(long)),
        row("import-device", "Fine laser", "FINE123456.kxdev", "Devices", len(fine)),
    ]
    with zipfile.ZipFile("absurd.kxzip", "w") as z:
        add(z, "WIDE123456.kxdev", wide)
        add(z, "long.kxdev", long)
        add(z, "FINE123456.kxdev", fine)
        add(z, "KerfXpertSoftware.json", manifest(rows))


plain()
hostile()
absurd()
