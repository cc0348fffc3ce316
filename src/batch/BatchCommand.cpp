/*
 * Turns the batch program's argument list into a BatchRequest, checks it, and runs it. Arguments
 * before the first "--" go through the toolkit's command-line parser, which is described from the
 * add-on registry so the operations and their help match the editor's; the arguments after it are
 * file names kept as raw bytes. Parsed values are turned back into bytes, and MakePlan checks the
 * whole request against the registry and the core count before RunBatch writes anything. The
 * result is one of the three exit statuses the help text lists.
 */
#include "batch/BatchCommand.h"

#include "base/FileNames.h"
#include "base/Version.h"
#include "batch/BatchPlan.h"
#include "batch/BatchRunner.h"
#include "batch/BatchSteps.h"
#include "batch/ConsoleProgress.h"
#include "batch/StopSignals.h"
#include "model/addon/cAddOnHandler.h"

#include <algorithm>
#include <charconv>
#include <thread>
#include <wx/cmdline.h>
#include <wx/msgout.h>

namespace batch {

namespace {

const char* const kLogo =
    "Applies the editor's changes to many pictures at once, without a window, and writes the\n"
    "results as the editor's Save does: the format follows the extension, a JPEG at the\n"
    "quality it was saved with (other pictures at 100), WebP and AVIF at 90, unless --quality\n"
    "says otherwise, and PNG, TIFF and JPEG XL without loss; every file written whole or not\n"
    "at all. Files are worked on in parallel, one per core. Nothing is written when an\n"
    "argument is wrong, and neither an input nor an existing output is ever replaced without\n"
    "being asked for.";

// Describe fills %s with the registry's help on the operations.
const char* const kTail =
    "\nOperations (applied in the order given, each exactly as its menu command does):\n"
    "%s"
    "\nExit status:\n"
    "  0 every file was written, 1 some files failed (the others were written),\n"
    "  2 the command was refused before any file was touched.\n"
    "\nExamples:\n"
    "  tavrin-mirova-batch -o small -x jpg --quality 90 white-balance=20 resize=1600 -- *.JPG\n"
    "  tavrin-mirova-batch --in-place rotate-cw -- scan1.png scan2.png\n";

// The toolkit's parser reports its errors through the message output; keep them for one line.
class KeepMessages : public wxMessageOutput {
public:
    // Installs itself as the message output on construction and restores the previous one on
    // destruction, so its scope must cover exactly the Parse call.
    KeepMessages() : m_Previous(wxMessageOutput::Set(this)) {}
    ~KeepMessages() override { wxMessageOutput::Set(m_Previous); }
    void Output(const wxString& text) override { m_Text += text; }
    std::string FirstLine() const {
        wxString line = m_Text.BeforeFirst('\n');
        line.Trim().Trim(false);
        // It may quote an argument: give that back as the bytes it was.
        return FileNameBytes(line);
    }

private:
    wxMessageOutput* m_Previous;
    wxString m_Text;
};

void Describe(wxCmdLineParser& parser, const cAddOnHandler& registry) {
    parser.SetLogo(kLogo);
    parser.AddSwitch("h", "help", "show this help and exit", wxCMD_LINE_OPTION_HELP);
    parser.AddLongSwitch("version", "show the version and exit");
    parser.AddOption("o", "output", "write the results into the folder OUTDIR");
    parser.AddOption("x", "extension",
                     "write every result in this format (avif, bmp, cur, ico, jpeg, jpg, jxl, pcx, "
                     "png, tif, tiff, webp, xpm) instead of the input's own");
    parser.AddLongOption(
        "quality", "JPEG, WebP or AVIF quality of the results, 1 to 100 (default: a JPEG's own, "
                   "else 100 for JPEG and 90 for WebP and AVIF)");
    parser.AddLongSwitch("in-place", "write every result back over its input file");
    parser.AddLongSwitch("overwrite", "replace output files that already exist");
    parser.AddOption("j", "jobs", "files worked on at the same time (default: one per core)");
    // Optional and multiple, so a command without operations still parses. The files after "--"
    // never reach the parser, so every parameter here is an operation.
    parser.AddParam("OP[=ARGS]... -- FILE", wxCMD_LINE_VAL_STRING,
                    wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
    parser.AddUsageText(wxString::Format(kTail, OperationsHelp(registry)));
}

// Accepts only text that from_chars reads whole as an int: "90" passes, while "", "90%", " 90",
// "+90" and a value beyond int's range fail. The range of the value is left to the caller.
bool ReadNumber(const wxString& text, int& value) {
    const std::string s = text.utf8_string();
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc() && ptr == s.data() + s.size();
}

// Writes "<program>: reason" to `err` and returns kRefused.
int Refused(std::ostream& err, const std::string& why) {
    err << kProgramName << ": " << why << "\n";
    return kRefused;
}

} // namespace

int RunBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool terminal) {
    // Everything after the first "--" is a file, even a name that starts with a dash. The parser
    // sees the others through the file-name converter, so every value turns back into its bytes.
    std::vector<std::wstring> wide;
    BatchRequest request;
    bool files = false;
    // Index 0 is the program's name and never the separator; only the first "--" switches, and any
    // later "--" is kept as a file name.
    for (size_t i = 0; i < args.size(); ++i) {
        if (files)
            request.files.push_back(args[i]);
        else if (i > 0 && args[i] == "--")
            files = true;
        else
            wide.push_back(FileNameString(args[i]).ToStdWstring());
    }
    // The parser needs an argv[0], and it is always given the fixed name, whatever name the
    // program was started under.
    if (wide.empty())
        wide.push_back(L"tavrin-mirova-batch");
    wide[0] = L"tavrin-mirova-batch";
    // Pointers are taken only after `wide` is complete, and `wide` lives until the parser is done
    // with them.
    std::vector<wxChar*> argv;
    for (std::wstring& arg : wide)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The operations and their help come from the add-ons the editor registers.
    cAddOnHandler registry;
    RegisterAddOns(registry);

    wxCmdLineParser parser;
    parser.SetCmdLine(int(wide.size()), argv.data());
    Describe(parser, registry);
    int parsed = 0;
    std::string parseError;
    {
        KeepMessages messages;
        // With false, the parser leaves printing the usage to this function: -1 means help was
        // asked for, 0 success, and any other value a parse error.
        parsed = parser.Parse(false);
        // Read inside the block, while the parser's messages are still being collected.
        parseError = messages.FirstLine();
    }
    // Help goes to `out` and counts as success.
    if (parsed == -1) {
        out << parser.GetUsageString().utf8_string();
        return kAllWritten;
    }
    if (parsed != 0)
        return Refused(err, parseError.empty() ? "malformed command line" : parseError);
    if (parser.Found("version")) {
        out << kProgramName << " " << TM_VERSION_STRING << "\n";
        return kAllWritten;
    }

    wxString value;
    // Option values go back to bytes, so a folder or an extension that is not UTF-8 is kept.
    if (parser.Found("o", &value))
        request.outputDir = FileNameBytes(value);
    if (parser.Found("x", &value))
        request.extension = FileNameBytes(value);
    if (parser.Found("quality", &value)) {
        int quality = 0;
        if (!ReadNumber(value, quality))
            return Refused(err, "--quality must be a whole number from 1 to 100");
        request.quality = quality;
    }
    // A value that is not a whole number, and any value below 1 such as 0 or -3, is refused.
    if (parser.Found("j", &value) && (!ReadNumber(value, request.jobs) || request.jobs < 1))
        return Refused(err, "--jobs must be a whole number of at least 1");
    request.inPlace = parser.Found("in-place");
    request.overwrite = parser.Found("overwrite");
    // Operations in the order given, as bytes.
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        request.operations.push_back(FileNameBytes(parser.GetParam(i)));

    BatchPlan plan;
    std::string refusal;
    // hardware_concurrency may return 0 when the count is unknown; the max makes that one core.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // Every check ends here, before any file is read or written.
    if (!MakePlan(request, registry, cores, plan, refusal))
        return Refused(err, refusal);

    ConsoleProgress progress(err, terminal);
    // Kept in scope for the whole run.
    RemoveTemporariesOnStop cleanUpWhenStopped;
    const BatchSummary summary = RunBatch(plan, progress);
    // A single failed file makes the status kSomeFailed, even though the other files were written.
    return summary.failed > 0 ? kSomeFailed : kAllWritten;
}

} // namespace batch
