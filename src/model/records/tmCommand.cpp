#include "model/records/tmCommand.h"

#include "model/addon/cAddOnBase.h"
#include "model/display/tmScrollArea.h"
#include "model/records/tmCommandBase.h"
#include "model/tmDocument.h"

#include <wx/window.h>

#include <chrono>

tmCommand::tmCommand(const wxString& name, tmCommandBase* record, tmDocument* document,
                     cAddOnBase* addOn)
    : wxCommand(true, name), m_Document(document), m_Record(record), m_AddOn(addOn) {}

tmCommand::~tmCommand() = default;

void tmCommand::Refresh() {
    m_Document->m_ImageViewer.UpdateScrollArea();
    // Only a document with a view has a window of its own: without one the framework answers
    // with the application's top window, which a headless program (tests, benchmarks) lacks.
    if (!m_Document->GetFirstView())
        return;
    if (wxWindow* window = m_Document->GetDocumentWindow())
        window->Refresh(true, nullptr);
    // The pointer's pixel may lie elsewhere, or outside, in the changed image.
    if (tmScrollArea* area = m_Document->m_ImageViewer.ScrollArea())
        area->TrackPointer();
}

bool tmCommand::Do() {
    tmImageHandler& images = m_Document->m_ImageHandler;
    tmCommandHandler& records = m_Document->m_CommandHandler;
    // The list keeps a copy: the command's own record stays with the command for redo.
    tmCommandBase* copy = m_Record->Clone();
    if (!copy)
        return false;
    if (records.Add(copy) != 0) {
        Refresh();
        return false;
    }
    const tmImage before = images.m_Current;
    tmImage work = before;
    const auto begun = std::chrono::steady_clock::now();
    m_AddOn->Apply(&work, m_Record.get());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    images.SetCurrent(work);
    // The result is the image after the new record: kept so an undo back to here costs nothing.
    records.NoteApplied(before, work, seconds);
    m_Document->Modify(true);
    Refresh();
    return true;
}

bool tmCommand::Undo() {
    tmCommandHandler& records = m_Document->m_CommandHandler;
    if (records.RemoveLast() != 0)
        return false;
    if (records.Replay() != 0)
        return false;
    Refresh();
    return true;
}
