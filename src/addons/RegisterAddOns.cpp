#include "addons/cAddOnBase.h"
#include "addons/cAddOnHandler.h"

// One line per add-on, in menu order: the index of each line is its menu identifier - 15000.
void RegisterAddOns(cAddOnHandler& registry) {
    using C = cAddOnHandler::Category;
    registry.Add(new tmDummyAddOn, C::kEdit);
}
