#pragma once
// A batch operation turned into what the editor stores for it: the record its add-on replays,
// labelled as a submitted change is. Applying the records in order through the add-ons' own
// Apply is what the editor's replay does, so a batch result equals the same changes made in a
// document window.
#include "batch/BatchOperations.h"

#include <memory>
#include <string>
#include <vector>

class tmCommandBase;
class tmImage;

namespace batch {

// The record the add-on's dialog would submit for the operation on a picture of this size,
// labelled with the add-on's name and index. Null with a reason when the operation cannot apply
// to such a picture (a crop that does not fit, a resize beyond the pixel limit).
std::unique_ptr<tmCommandBase> MakeRecord(const Operation& op, int width, int height,
                                          std::string& error);

// Applies the operations to the image one after another, each record made for the picture as the
// previous step left it. False with a reason at the first step that refuses the picture; the
// records made so far are appended to `records` when it is given.
bool ApplyOperations(const std::vector<Operation>& ops, tmImage& image, std::string& error,
                     std::vector<std::unique_ptr<tmCommandBase>>* records = nullptr);

} // namespace batch
