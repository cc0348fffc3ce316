// The batch command's entry point. It sets up the toolkit without a GUI application object, so it
// runs where no display exists (and the manual page can be made from --help at build time).
#include "model/files/PhotoFormatHandlers.h"
#include "base/FileNames.h"
#include "batch/BatchCommand.h"
#include "kernels/decoder/DecoderHelper.h"
#include "model/files/ImageDecode.h"
#include "kernels/metadata/MetadataLibrary.h"

#include <iostream>
#include <unistd.h>
#include <wx/image.h>
#include <wx/init.h>

int main(int argc, char** argv) {
    // A decoder helper started by this program: before anything else is set up.
    if (decoder::IsHelperInvocation(argc, argv))
        return RunImageDecoderHelper(argc, argv);
    // Before anything converts a path: names need not be UTF-8, and the batch keeps their bytes.
    KeepFileNameBytes();
    // The toolkit gets the arguments only to know the program's name; the command reads the
    // bytes themselves.
    std::vector<std::wstring> storage;
    std::vector<wxChar*> arguments = WideArguments(argc, argv, storage);
    int toolkitArgc = argc;
    wxInitializer toolkit(toolkitArgc, arguments.data());
    if (!toolkit.IsOk()) {
        std::cerr << batch::kProgramName << ": the toolkit could not be set up\n";
        return batch::kRefused;
    }
    // Registered once here, before any worker thread reads the handler list.
    wxInitAllImageHandlers();
    RegisterPhotoFormatHandlers();
    // The metadata library's XMP parser must be set up before two threads could reach it.
    PrepareMetadataLibrary();
    return batch::RunBatchCommand(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr,
                                  isatty(STDERR_FILENO) != 0);
}
