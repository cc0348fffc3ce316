/*
 * Execute submits a new parameterless tmAddOnCommand; the add-on's Apply does the work.
 */
#include "addons/common/PlainAddOn.h"

#include "model/records/tmCommandBase.h"

short tmPlainAddOn::Execute(tmImageHandler* images) {
    SubmitCommand(images, new tmAddOnCommand);
    return 0;
}
