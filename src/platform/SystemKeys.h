#pragma once

#include <QKeyCombination>
#include <functional>
#include <memory>

namespace velmorath::SystemKeys {

// Keys the system acts on before the program's windows see them (Alt+F4,
// which Windows turns into closing the active window). While the returned
// object lives, each such key is offered first; an offer that returns true
// takes the key from the system. Null where the system takes no keys first.
class Offer {
public:
    virtual ~Offer() = default;
};
std::unique_ptr<Offer> offerTo(std::function<bool(QKeyCombination)> offer);

} // namespace velmorath::SystemKeys
