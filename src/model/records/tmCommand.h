#pragma once
#include <memory>
#include <wx/cmdproc.h>

class cAddOnBase;
class tmCommandBase;
class tmDocument;

// The undoable change of one add-on on one document: Do keeps a copy of the record and applies
// the add-on; Undo drops the last record and rebuilds the image from the remaining ones. The
// command owns the record it is given.
class tmCommand : public wxCommand {
public:
    tmCommand(const wxString& name, tmCommandBase* record, tmDocument* document, cAddOnBase* addOn);
    ~tmCommand() override;

    bool Do() override;
    bool Undo() override;

    tmDocument* m_Document;
    std::unique_ptr<tmCommandBase> m_Record;
    cAddOnBase* m_AddOn;

private:
    void Refresh();
};
