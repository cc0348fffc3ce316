// The program's own entry: its assertion handler is in force before the toolkit starts, so no
// toolkit check, however early, can open a box or end the program.
#include "app/ProgramAssertHandler.h"
#include "app/tmApp.h"
#include "base/FileNames.h"
#include "kernels/decoder/DecoderHelper.h"
#include "model/files/ImageDecode.h"

#include <wx/init.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(tmApp);

int main(int argc, char** argv) {
    // A decoder helper started by this program: before the locale, the toolkit and any wxApp.
    if (decoder::IsHelperInvocation(argc, argv))
        return RunImageDecoderHelper(argc, argv);
    // Before the toolkit sees the arguments: it would drop a file name that is not UTF-8.
    KeepFileNameBytes();
    InstallProgramAssertHandler();
    wxDISABLE_DEBUG_LOGGING_IN_RELEASE_BUILD();
    std::vector<std::wstring> storage;
    std::vector<wxChar*> arguments = WideArguments(argc, argv, storage);
    return wxEntry(argc, arguments.data());
}
