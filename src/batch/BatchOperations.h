#pragma once
// The operations a batch run names on its command line. Each is one of the editor's add-ons,
// found in the registry by the id it declares, with the parameters its dialog would give it;
// parsing checks the text and the declared ranges only, what depends on the picture (the other
// side of a resize, the blur limit, whether a crop fits) is decided per file, by the add-on,
// when the operation's turn comes.
#include <string>
#include <vector>

class cAddOnBase;
class cAddOnHandler;

namespace batch {

struct Operation {
    cAddOnBase* addOn = nullptr; // in the registry the operation was parsed with
    std::string text;            // as typed, for messages
    // The parameters as the add-on read them from the text (see its ParseArguments).
    std::vector<int> values;
};

// Parses one OP[=ARGS] word against the registry's add-ons. False with a one-line reason for an
// unknown name, a missing or unexpected argument, or a value outside the declared range.
bool ParseOperation(const cAddOnHandler& registry, const std::string& text, Operation& op,
                    std::string& error);

// One line per operation with its arguments and what it does, for --help: the operations
// without parameters first in menu order, then the others as their declarations order them.
std::string OperationsHelp(const cAddOnHandler& registry);

} // namespace batch
