/*
 * Supplies the defaults an add-on falls back on when it overrides nothing, and the shared paths
 * that read batch arguments and submit a finished record as an undoable change. Apply and Execute
 * do nothing and return 0, Reach asks for the whole image, and the picked-preview hooks decline,
 * so a preview computes the full result. ParseArguments checks text against the declared
 * parameters. SubmitCommand labels a record and passes it through NewCommand to the document's
 * command processor, which keeps it from then on.
 */
#include "model/addon/cAddOnBase.h"

#include "kernels/text/DecimalNumbers.h"
#include "kernels/text/WholeNumbers.h"
#include "model/image/tmImageHandler.h"
#include "model/records/tmCommand.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include <wx/cmdproc.h>

wxIMPLEMENT_DYNAMIC_CLASS(cAddOnBase, wxObject);

void cAddOnBase::Init(wxString name, wxString info, bool inPopupMenu) {
    m_Name = std::move(name);
    m_Info = std::move(info);
    m_InPopupMenu = inPopupMenu;
}

short cAddOnBase::Apply(tmImage*, tmCommandBase*) {
    return 0;
}

short cAddOnBase::Execute(tmImageHandler*) {
    return 0;
}

int cAddOnBase::Reach(const tmCommandBase*) const {
    return kWholeImage;
}

std::unique_ptr<tmCommandBase> cAddOnBase::NewRecord() const {
    return std::make_unique<tmAddOnCommand>();
}

wxSize cAddOnBase::PickedResultSize(const tmCommandBase*, const wxSize&) const {
    return wxSize();
}

bool cAddOnBase::ApplyPicked(const tmImage&, const tmCommandBase*, const std::vector<int>&,
                             const std::vector<int>&, tmImage&) const {
    return false;
}

// Every part must read before any range is checked, so a malformed part fails ahead of an
// out-of-range one and leaves `why` untouched. Example: with one parameter of range 0 to 100, 0
// decimals and args "150", the part reads as 150, then fails the range check, and `why` names both
// bounds.
bool cAddOnBase::ParseArguments(const std::string& args, std::vector<int>& values,
                                std::string& why) const {
    const std::vector<tmAddOnParameter>& parameters = m_Declaration.parameters;
    const std::vector<std::string> parts = kernels::SplitAtCommas(args);
    // A part count other than the declared parameter count fails at once, with `why` left as it
    // was.
    if (parts.size() != parameters.size())
        return false;
    // Sized to the parameter count so that each ParseDecimal writes its own slot.
    values.assign(parameters.size(), 0);
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!kernels::ParseDecimal(parts[i], parameters[i].decimals, values[i]))
            return false;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const tmAddOnParameter& parameter = parameters[i];
        if (values[i] < parameter.minimum || values[i] > parameter.maximum) {
            why = "values must lie between " +
                  kernels::FormatDecimal(parameter.minimum, parameter.decimals) + " and " +
                  kernels::FormatDecimal(parameter.maximum, parameter.decimals);
            return false;
        }
    }
    return true;
}

bool cAddOnBase::ParseOtherArguments(const std::string&, const std::string&, std::vector<int>&,
                                     std::string&) const {
    return false;
}

// Accepts only an empty list and then leaves the record untouched; width and height are not
// consulted here.
bool cAddOnBase::SetParameters(tmCommandBase&, const std::vector<int>& values, int, int,
                               std::string& why) const {
    if (values.empty())
        return true;
    why = "this change takes no parameters";
    return false;
}

void cAddOnBase::Label(tmCommandBase& record) const {
    // The record type comes from the record's dynamic class: a tmAddOnCommandExtend is stored as
    // kExtended, and any other record as kPlain.
    const bool extended = dynamic_cast<tmAddOnCommandExtend*>(&record) != nullptr;
    record.Set(GetName(), m_Index, extended ? tmCommandBase::kExtended : tmCommandBase::kPlain);
}

bool cAddOnBase::HasPicture(const tmImageHandler* images) {
    return images && images->m_Current.IsOk();
}

short cAddOnBase::SubmitCommand(tmImageHandler* images, tmCommandBase* record) {
    // Taking ownership first means every early return below deletes the record.
    std::unique_ptr<tmCommandBase> owned(record);
    // Otherwise Exit would ask to save a change that no save can write.
    if (!owned || !HasPicture(images) || !images->m_Document)
        return 0;
    // The record is labelled only once it is known to go to a document.
    Label(*owned);
    tmDocument* document = images->m_Document;
    // The command takes the record; the command processor takes the command.
    document->GetCommandProcessor()->Submit(NewCommand(document, owned.release()), true);
    return 0;
}

// The default command pairs the record with this add-on under the add-on's name; the document is
// only passed on.
tmCommand* cAddOnBase::NewCommand(tmDocument* document, tmCommandBase* record) {
    return new tmCommand(m_Name, record, document, this);
}
