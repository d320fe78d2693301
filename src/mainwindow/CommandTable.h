#pragma once

#include <span>

class QAction;
class QMenu;
class QToolButton;

namespace velmorath {

class TForm1;
using Handler = void (TForm1::*)();

// A picture: an index into the shared image list, or a picture of its own.
struct PictureRef {
    int index = -1;
    const char *own = nullptr;
};

// One line of the main menu, in menu order. Depth 0 is the menu bar, 1 a
// menu's item, 2 an item of a submenu.
struct MenuEntry {
    enum Kind { Menu, Item, Separator };
    Kind kind;
    int depth;
    const char *name;
    const char *caption;
    const char *hint;
    const char *shortcut; // as shown at the item's right, also the key it carries
    PictureRef picture;
    bool checkable;
    bool checked;
    Handler handler;
    QAction *TForm1::*action;
    QMenu *TForm1::*menu;
};

// One item of a toolbar, left to right. A button whose handler runs a menu
// item (a router) follows that item: it is enabled exactly when the item is.
struct ToolEntry {
    enum Kind { Push, Check, Separator, Divider, FontPicker, SizePicker };
    const char *bar;
    Kind kind;
    const char *name;
    int picture;
    const char *hint;
    Handler handler;
    QToolButton *TForm1::*button;
    QAction *TForm1::*follows;
};

std::span<const MenuEntry> menuTable();
std::span<const ToolEntry> toolTable();

} // namespace velmorath
