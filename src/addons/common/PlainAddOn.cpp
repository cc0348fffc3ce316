#include "addons/common/PlainAddOn.h"

#include "model/records/tmCommandBase.h"

short tmPlainAddOn::Execute(tmImageHandler*) {
    SubmitCommand(new tmAddOnCommand);
    return 0;
}
