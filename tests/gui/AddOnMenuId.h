#pragma once
#include "GuiTestSupport.h"

#include "model/addon/cAddOnBase.h"
#include "model/addon/cAddOnHandler.h"
#include "ui/tmFrame.h"

// The menu identifier of the registered add-on of class T (15000 + its index).
template <class T> int MenuIdOf() {
    cAddOnHandler* registry = MainFrame()->GetAddOnHandler();
    for (int i = 0; i < registry->GetCount(); ++i)
        if (dynamic_cast<T*>(registry->Get(i)))
            return kFirstAddOnId + i;
    ADD_FAILURE() << "add-on not registered";
    return -1;
}
