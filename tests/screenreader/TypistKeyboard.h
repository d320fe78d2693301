// The keyboard of a Portuguese typist on the shared X server: keys for the
// accented letters the tests type are put on free key codes before any
// program reads the key map. The registry's own stand-in for a missing key
// remaps one spare key code per character on the fly, and a program that
// reads the map a moment late then types the next character instead
// ("aãão" for "ação").
#pragma once

#include <QList>
#include <QString>

struct _XDisplay;

class TypistKeyboard {
public:
    TypistKeyboard();
    ~TypistKeyboard(); // gives the borrowed key codes back
    TypistKeyboard(const TypistKeyboard &) = delete;
    TypistKeyboard &operator=(const TypistKeyboard &) = delete;

    bool isOpen() const { return display_ != nullptr; }
    // Puts every character of the text on a key unless it has one; false
    // when the map has no free key code left.
    bool addKeysFor(const QString &characters);
    int keycodeOf(unsigned long keysym) const;

private:
    _XDisplay *display_ = nullptr;
    QList<int> borrowed_;
};
