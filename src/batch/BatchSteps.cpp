/*
 * Turns each batch operation into the record its add-on replays, with parameters checked against
 * the current picture size, and applies those records to one image in order. MakeRecord reports a
 * refusal through the error string. ApplyOperations stops at the first step that yields no record
 * or leaves no picture.
 */
#include "batch/BatchSteps.h"

#include "model/addon/cAddOnBase.h"
#include "model/image/tmImage.h"
#include "model/records/tmCommandBase.h"

namespace batch {

std::unique_ptr<tmCommandBase> MakeRecord(const Operation& op, int width, int height,
                                          std::string& error) {
    if (!op.addOn) {
        error = op.text + ": the editor has no such change";
        return nullptr;
    }
    std::unique_ptr<tmCommandBase> record = op.addOn->NewRecord();
    std::string why;
    // A null record and refused parameters share one message; when the add-on gives no reason,
    // "not an operation" follows the operation's text.
    if (!record || !op.addOn->SetParameters(*record, op.values, width, height, why)) {
        error = op.text + ": " + (why.empty() ? "not an operation" : why);
        return nullptr;
    }
    op.addOn->Label(*record);
    return record;
}

bool ApplyOperations(const std::vector<Operation>& ops, tmImage& image, std::string& error,
                     std::vector<std::unique_ptr<tmCommandBase>>* records) {
    for (const Operation& op : ops) {
        // The size is read again before each step, so after a resize to 50x50 the next crop is
        // checked against 50x50.
        std::unique_ptr<tmCommandBase> record =
            MakeRecord(op, image.GetWidth(), image.GetHeight(), error);
        if (!record)
            return false;
        op.addOn->Apply(&image, record.get());
        if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
            error = op.text + ": the change left no picture";
            return false;
        }
        // Only records whose change left a valid picture are kept; the failing step's record is
        // dropped.
        if (records)
            records->push_back(std::move(record));
    }
    return true;
}

} // namespace batch
