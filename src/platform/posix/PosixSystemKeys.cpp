#include "platform/SystemKeys.h"

namespace velmorath::SystemKeys {

// The window system hands every key to the program.
std::unique_ptr<Offer> offerTo(std::function<bool(QKeyCombination)>)
{
    return nullptr;
}

} // namespace velmorath::SystemKeys
