/*
 * Lends the X server keys for characters its key map lacks and clears them again at the end.
 * addKeysFor binds each missing character to an empty key code and notes the code in borrowed_,
 * which keeps the next search off it and tells the destructor what to undo. If the display could
 * not be opened, addKeysFor returns false and keycodeOf 0.
 */
#include "TypistKeyboard.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Latin-1 letters have their code point as key symbol; the rest of Unicode
// is offset.
KeySym keysymOf(char32_t character)
{
    // For example, ç (U+00E7) gives 0xE7, while € (U+20AC) gives 0x010020AC.
    return character < 0x100 ? KeySym(character) : KeySym(0x01000000 | character);
}

int freeKeycode(Display *display, const QList<int> &taken)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym *map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
    int found = 0;
    // Each code has perCode symbols in a row of the map, and all must be empty. X key codes start
    // at 8, so 0 can mean none.
    for (int code = last; code >= first && !found; --code) {
        bool empty = !taken.contains(code);
        for (int i = 0; empty && i < perCode; ++i)
            empty = map[(code - first) * perCode + i] == NoSymbol;
        if (empty)
            found = code;
    }
    XFree(map);
    return found;
}

} // namespace

TypistKeyboard::TypistKeyboard() : display_(XOpenDisplay(nullptr)) {}

TypistKeyboard::~TypistKeyboard()
{
    if (!display_)
        return;
    for (int code : std::as_const(borrowed_)) {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display_, code, 2, none, 1);
    }
    // Waits until the server has handled the changes before the connection closes.
    XSync(display_, False);
    XCloseDisplay(display_);
}

bool TypistKeyboard::addKeysFor(const QString &characters)
{
    if (!display_)
        return false;
    QList<char32_t> done;
    for (char32_t character : characters.toUcs4()) {
        const KeySym sym = keysymOf(character);
        // Xlib keeps the map it read first, so a key added here is not
        // found by XKeysymToKeycode: characters are taken once.
        if (done.contains(character) || XKeysymToKeycode(display_, sym) != 0)
            continue;
        done << character;
        KeySym lower = NoSymbol;
        KeySym upper = NoSymbol;
        XConvertCase(sym, &lower, &upper);
        const int code = freeKeycode(display_, borrowed_);
        if (code == 0)
            return false;
        // The plain key gives the small letter and Shift the capital: ç and Ç.
        KeySym pair[2] = {lower, upper};
        XChangeKeyboardMapping(display_, code, 2, pair, 1);
        XSync(display_, False);
        borrowed_ << code;
    }
    return true;
}

int TypistKeyboard::keycodeOf(unsigned long keysym) const
{
    return display_ ? XKeysymToKeycode(display_, KeySym(keysym)) : 0;
}
