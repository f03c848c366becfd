#!/usr/bin/env python3
"""Copies the chosen Breeze icons (Debian package breeze-icon-theme, LGPL) into this folder
under our file names: .svg files as vector, .png files rendered at 64 px by rsvg-convert.
The laser's own icons are drawn by hand in drawn/ (drawn/vantorex/ for res/vantorex/) in the
theme's line style and palette, and are put in place the same way; the canvas tool cursors
(drawn/cursors/, black with a white outline) are rendered at the size their drawing states. The theme's colour classes
are written out as plain colours so that the files look the same whatever the desktop's
theme. Also writes the main form's resource file. Run it when the choice changes and commit
the result."""
import os
import re
import shutil
import subprocess
import sys

THEME = '/usr/share/icons/breeze'
HERE = os.path.dirname(os.path.abspath(__file__))
COLOURS = {'Text': '#232629', 'Background': '#eff0f1', 'Highlight': '#3daee9',
           'ViewText': '#232629', 'ViewBackground': '#fcfcfc', 'NegativeText': '#da4453',
           'PositiveText': '#27ae60', 'NeutralText': '#f67400', 'ButtonText': '#232629'}

# our file name -> theme icon (context/name)
ICONS = {
    'Window-New.svg': 'actions/window-new',
    'add-file-128.svg': 'actions/document-new',
    'open-folder-128.png': 'actions/document-open',
    'save-128.png': 'actions/document-save',
    'save-as-128.png': 'actions/document-save-as',
    'Print.png': 'actions/document-print',
    'import-icon.png': 'actions/document-import',
    'export-icon.png': 'actions/document-export',
    'close-window-128.svg': 'actions/window-close',
    'undo-5-128.png': 'actions/edit-undo',
    'redo-5-128.png': 'actions/edit-redo',
    'cut-128.png': 'actions/edit-cut',
    'copy-128.svg': 'actions/edit-copy',
    'paste-icon.png': 'actions/edit-paste',
    'delete-128.png': 'actions/edit-delete',
    'zoom-in-2-128.png': 'actions/zoom-in',
    'zoom-out-2-128.png': 'actions/zoom-out',
    'zoom-page-128.png': 'actions/zoom-fit-page',
    'align-left-128.svg': 'actions/align-horizontal-left',
    'align-right-128.svg': 'actions/align-horizontal-right',
    'align-h-center-128.svg': 'actions/align-horizontal-center',
    'align-top-128.svg': 'actions/align-vertical-top',
    'align-bottom-128.svg': 'actions/align-vertical-bottom',
    'align-center-128.svg': 'actions/align-vertical-center',
    'align-horizontal.svg': 'actions/object-align-horizontal-center-calligra',
    'align-vertical.svg': 'actions/object-align-vertical-center-calligra',
    'distribute-h-center-128.png': 'actions/distribute-horizontal-center',
    'distribute-h-spaced-128.png': 'actions/distribute-horizontal-gaps',
    'distribute-horizontal.png': 'actions/distribute-horizontal',
    'distribute-v-center-128.png': 'actions/distribute-vertical-center',
    'distribute-v-spaced-128.png': 'actions/distribute-vertical-gaps',
    'distribute-vertical.png': 'actions/distribute-vertical',
    'flip-horizontal-128.png': 'actions/object-flip-horizontal',
    'flip-vertical-128.png': 'actions/object-flip-vertical',
    'ccw-2-128.svg': 'actions/object-rotate-left',
    'cw-2-128.png': 'actions/object-rotate-right',
    'bool-union.svg': 'actions/path-union',
    'bool-difference.svg': 'actions/path-difference',
    'bool-intersection.svg': 'actions/path-intersection',
    'bool-difference2.svg': 'actions/path-exclusion',
    'cursor-128.svg': 'actions/tool-pointer',
    'cursor-move_323814_256.svg': 'actions/transform-move',
    'hand-3-128.png': 'actions/transform-browse',
    'edit-2-128.png': 'actions/edit-node',
    'edit-C-128.png': 'actions/edit-node',
    'square-outline-128.png': 'actions/draw-rectangle',
    'square-outline-C-128.png': 'actions/draw-rectangle',
    'circle-outline-128.svg': 'actions/draw-ellipse',
    'circle-outline-C-128.svg': 'actions/draw-ellipse',
    'hexagon-128.png': 'actions/draw-polygon',
    'hexagon-C-128.png': 'actions/draw-polygon',
    'polygon-128.png': 'actions/draw-polyline',
    'polygon-C-128.png': 'actions/draw-polyline',
    'letter-a-128.png': 'actions/draw-text',
    'letter-a-C-128.png': 'actions/draw-text',
    'square-dashed-rounded-128.png': 'actions/edit-select',
    'grid-three-up-128.png': 'actions/view-grid',
    'ruler-120.png': 'actions/measure',
    'qrcode.png': 'actions/view-barcode-qr',
    'notes-icon.png': 'actions/view-pim-notes',
    'play-128.png': 'actions/media-playback-start',
    'pause-128.png': 'actions/media-playback-pause',
    'stop-128.png': 'actions/media-playback-stop',
    'home-3-128.png': 'actions/go-home',
    'arrow-141-up-128.svg': 'actions/go-up',
    'arrow-203-down-128.svg': 'actions/go-down',
    'arrow-24-right-128.svg': 'actions/go-next',
    'arrow-88-left-128.svg': 'actions/go-previous',
    'arrow-up-6-128.svg': 'actions/arrow-up',
    'ban-128.svg': 'actions/dialog-cancel',
    'help-128.png': 'actions/help-contents',
    'settings-24-128.png': 'actions/tools',
    'settings-5-256.png': 'actions/settings-configure',
    'padlock-3-128.png': 'actions/object-locked',
    'padlock-4-128.png': 'actions/object-unlocked',
    'pin-5-128.png': 'actions/window-pin',
    'pin-C-128.png': 'actions/window-pin',
    'conference-128.svg': 'actions/object-group',
    'user-4-128.png': 'actions/object-ungroup',
    'weld-128.png': 'actions/path-union',
    'plus-5-128.png': 'actions/list-add',
    'picture-size-height_128.png': 'actions/transform-scale-vertical',
    'picture-size-width_128.png': 'actions/transform-scale-horizontal',
    'camera-4-128.svg': 'devices/camera-photo',
    'desktop-2-128.png': 'devices/computer',
    'wireless-128.png': 'devices/network-wireless',
    'arrow-down-6-128.svg': 'actions/arrow-down',
    'time-8-128.png': 'actions/chronometer',
    'refresh-256.png': 'actions/view-refresh',
    'filetype-hotkeys-256.png': 'actions/configure-shortcuts',
    'ProfileManager.svg': 'actions/system-switch-user',
}

RES = os.path.dirname(HERE)
QRC = os.path.join(RES, '..', 'ui', 'mainwindow', 'MainFormIcons.qrc')
# drawn/ subfolder -> the folder under res/ its files go to
DRAWN_FOLDERS = {'': 'icons', 'vantorex': 'vantorex', 'cursors': 'icons', 'graphics': 'graphics'}
# copied icons listed in the resource files of their own dialogs, not the main form's
OWN_RESOURCE_FILE = {'icons/plus-5-128.png', 'icons/bool-difference2.svg', 'icons/shx-16.png',
                     'icons/menu-header-16.png'} | {'icons/profile_%s.svg' % n for n in
                                                  ('logo', '0', '1', '2', '3', '4', '5')}
# drawings listed in the canvas tools' own resource file
CURSORS = os.path.join(HERE, 'drawn', 'cursors')
# pictures rendered larger than the 64 px of the others
PNG_SIZES = {'icons/kerfxpert-square-256.png': 256}


def target_of(folder, stem):
    """Our file a drawing replaces: the .svg or .png already there, else a new .svg."""
    for suffix in ('.svg', '.png'):
        if os.path.exists(os.path.join(RES, folder, stem + suffix)):
            return folder + '/' + stem + suffix
    return folder + '/' + stem + '.svg'


# our file (relative to res/) -> the drawing in drawn/
DRAWN = {}
for sub, folder in DRAWN_FOLDERS.items():
    where = os.path.join(HERE, 'drawn', sub)
    for n in sorted(os.listdir(where)):
        if n.endswith('.svg'):
            DRAWN[target_of(folder, os.path.splitext(n)[0])] = os.path.join(where, n)

# the checked-state twins carry the theme's highlight behind the picture
CHECKED = re.compile(r'-C-|-C\.')


def source(icon):
    context, name = icon.split('/')
    for size in ('22', '16', '32'):
        path = os.path.join(THEME, context, size, name + '.svg')
        if os.path.exists(path):
            return path
    raise SystemExit('copy_theme_icons: %s not found under %s (install breeze-icon-theme)' % (icon, THEME))


def plain_colours(text):
    def tag(m):
        t = m.group(0)
        c = re.search(r'class="ColorScheme-(\w+)"', t)
        colour = COLOURS.get(c.group(1), COLOURS['Text']) if c else COLOURS['Text']
        return t.replace('currentColor', colour)
    return re.sub(r'<[^>]+>', tag, text)


def checked(text):
    box = re.search(r'viewBox="([\d.\s-]+)"', text).group(1).split()
    rect = ('<rect x="%s" y="%s" width="%s" height="%s" rx="2" fill="#3daee9" fill-opacity="0.35" '
            'stroke="#3daee9" stroke-width="1"/>' % tuple(box))
    return re.sub(r'(<svg[^>]*>)', lambda m: m.group(1) + rect, text, count=1)


def install(ours, text):
    """ours: the file's path under res/."""
    target = os.path.join(RES, ours)
    if ours.endswith('.svg'):
        with open(target, 'w', encoding='utf-8') as f:
            f.write(text)
    else:
        # a drawing that states its own width and height (a cursor) keeps them
        w = re.search(r'<svg[^>]*\swidth="(\d+)"', text)
        h = re.search(r'<svg[^>]*\sheight="(\d+)"', text)
        if w and h:
            w, h = w.group(1), h.group(1)
        else:
            w = h = str(PNG_SIZES.get(ours, 64))
        subprocess.run(['rsvg-convert', '-w', w, '-h', h, '-f', 'png', '-o', target],
                       input=text.encode(), check=True)


def write_qrc(names):
    entries = ['    <file alias="res/%s">../../res/%s</file>' % (n, n) for n in sorted(names)]
    with open(QRC, 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/">\n' + '\n'.join(entries) + '\n  </qresource>\n</RCC>\n')


def main():
    if not shutil.which('rsvg-convert'):
        sys.exit('copy_theme_icons: rsvg-convert missing (install librsvg2-bin)')
    for ours, icon in sorted(ICONS.items()):
        with open(source(icon), encoding='utf-8') as f:
            text = plain_colours(f.read())
        if CHECKED.search(ours):
            text = checked(text)
        install('icons/' + ours, text)
    for ours, path in DRAWN.items():
        with open(path, encoding='utf-8') as f:
            install(ours, f.read())
    own = OWN_RESOURCE_FILE | {n for n, path in DRAWN.items() if os.path.dirname(path) == CURSORS}
    write_qrc([n for n in ['icons/' + n for n in ICONS] + list(DRAWN) if n not in own])
    shutil.copy('/usr/share/doc/breeze-icon-theme/copyright', os.path.join(HERE, 'BREEZE-COPYING'))


if __name__ == '__main__':
    main()
