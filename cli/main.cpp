// tessaline-convert: converts map line work into Quorvel boundary files from
// the command line, with the same engine and messages as the desktop program.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/convert_host.h"
#include "engine/context.h"
#include "engine/files.h"
#include "engine/failure.h"
#include "engine/util.h"
#include "picture/svg.h"
#include "platform/platform.h"
#include "readers/formats.h"
#include "run/run.h"

#ifndef TESSALINE_VERSION
#define TESSALINE_VERSION "6.2"
#endif

namespace fs = std::filesystem;
using namespace tessaline;

namespace {

enum ExitCode { kOk = 0, kIncomplete = 1, kUsage = 2, kRunError = 3, kInterrupted = 130 };

constexpr const char* kUsageText =
    "Usage: tessaline-convert [-o PATH] [-m TEXT] [-u degrees|metres] [-f] [-q] [--svg [PICTURE.svg]] INPUT...\n";

constexpr const char* kHelpText =
    "Converts digitised map line work into Quorvel boundary files (.BDY).\n"
    "\n"
    "Input formats, chosen by extension (any case); other inputs are skipped:\n";

constexpr const char* kOptionsText =
    "\n"
    "Options:\n"
    "  -o PATH    one input: the output file, or a folder to put it in;\n"
    "             several inputs: the output folder. Default: beside each input,\n"
    "             named after it with the ending \"bdy\" (ROADS.DAT -> ROADS.bdy).\n"
    "  -m TEXT    minimum distance between kept points: seconds of arc for\n"
    "             latitude/longitude files, metres for easting/northing files.\n"
    "             Default 0 (every point is kept).\n"
    "  -u UNITS   co-ordinates of every DXF and Shape input: degrees (default)\n"
    "             or metres.\n"
    "  -f         replace existing outputs without asking.\n"
    "  -q         no progress display.\n"
    "  --svg [PICTURE.svg]\n"
    "             also draw each output as an SVG picture beside it (coast.bdy ->\n"
    "             coast.svg). A boundary file given as input (FILE.bdy) is drawn\n"
    "             without converting anything; PICTURE.svg names the picture of a\n"
    "             single input.\n"
    "  --help     this text.   --version  the version.\n"
    "\n"
    "Exit status: 0 all converted; 1 an input was skipped or warned about;\n"
    "2 usage error; 3 the run ended with an error; 128 + signal when stopped\n"
    "(130 after Ctrl-C).\n";

int UsageError(const std::string& message) {
  cli::PrintMessage(message);
  std::cerr << kUsageText << "Try 'tessaline-convert --help' for more information.\n";
  return kUsage;
}

// The path made absolute as the system takes it: "lnk/../x.dat" stays so,
// for lnk may be a link to a folder elsewhere.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(platform::NativePath(path), ec);
  return ec ? path : platform::Utf8Path(absolute);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(platform::NativePath(path), ec);
}

// "out/" is a folder even where none exists, never a file named so.
bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && platform::kPathSeparators.find(path.back()) != std::string_view::npos;
}

// Each input with where it is written: beside it, or as -o says.
std::vector<RunFile> RunFiles(const std::vector<std::string>& inputs, const std::string& output) {
  const bool outputIsFile = !output.empty() && inputs.size() == 1 && !IsFolder(output);
  const std::string folder = output.empty() ? std::string() : Absolute(output);
  std::vector<RunFile> files;
  for (const std::string& input : inputs)
    files.push_back({input, outputIsFile ? folder : OutputPath(input, folder)});
  return files;
}

// A private folder for "TEMP.$$$", so that two runs never share one.
class PrivateFolder {
 public:
  PrivateFolder() : path_(platform::MakePrivateFolder("tessaline")) {}
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(platform::NativePath(path_), ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

int StoppedStatus() {
  const int status = platform::StopExitStatus();
  return status != 0 ? status : kInterrupted;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char ch = text[text.size() - ending.size() + i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != ending[i]) return false;
  }
  return true;
}

// coast.bdy -> coast.svg, beside it.
std::string PictureName(const std::string& bdyPath) {
  const std::string name = FileNamePart(bdyPath);
  const std::size_t dot = name.find_last_of('.');
  return FolderPart(bdyPath) + (dot == std::string::npos ? name : name.substr(0, dot)) + ".svg";
}

// Draws each boundary file; false when any picture could not be made.
bool DrawPictures(const std::vector<std::string>& bdyPaths, const std::string& pictureName) {
  bool allDrawn = true;
  for (const std::string& bdy : bdyPaths) {
    // A named pipe would hold the drawing up, and lose its data to the first
    // of its two readings.
    if (const std::string refusal = UnreadableInput(bdy); !refusal.empty()) {
      cli::PrintMessage(refusal);
      allDrawn = false;
      continue;
    }
    std::string error;
    if (!picture::WriteSvgPicture(bdy, pictureName.empty() ? PictureName(bdy) : pictureName, error)) {
      cli::PrintMessage(error + ".");
      allDrawn = false;
    }
  }
  return allDrawn;
}

struct Pictures {
  bool Wanted = false;
  std::string Name;  // of the one picture, when given
};

// One run for every input of the command.
int Convert(const cli::Options& options, const std::vector<std::string>& inputs, const std::string& output,
            const Pictures& pictures) {
  // Handlers first: a stop from here on ends with the folder removed.
  cli::InstallInterruptHandler();
  PrivateFolder temp;
  if (temp.Path().empty()) {
    std::cerr << "tessaline-convert: cannot make a temporary folder\n";
    return kRunError;
  }
  RunRequest request;
  request.Files = RunFiles(inputs, output);
  request.MinDistance = options.MinDistance;
  request.Units = options.LatLong ? UnitsAnswer::Degrees : UnitsAnswer::Metres;
  request.TempFolder = temp.Path();
  cli::ConvertHost host(options);
  RunReport report;
  try {
    report = RunConversion(request, host);
  } catch (const std::exception& e) {
    host.ClearProgress();
    cli::PrintMessage(std::string(e.what()) + ".");
    return kRunError;
  }
  host.ClearProgress();
  if (report.Outcome == RunOutcome::Refused) return kUsage;
  if (report.Outcome == RunOutcome::Cancelled || cli::Interrupted()) return StoppedStatus();
  const int reportError = host.ShowReport(report.Text());
  if (reportError != 0) cli::PrintMessage(SystemFailureText(reportError, "standard output") + ".");
  const bool drawn = !pictures.Wanted || DrawPictures(report.Written, pictures.Name);
  if (reportError != 0) return kRunError;
  return host.Incomplete() || !drawn ? kIncomplete : kOk;
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  options.EraseByEscape = platform::PrepareConsole();
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  std::string output;
  std::vector<std::string> inputs;
  Pictures pictures;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsageText << kHelpText << HelpFormatLines() << kOptionsText;
      return kOk;
    } else if (arg == "--version") {
      std::cout << "tessaline-convert " << TESSALINE_VERSION << '\n';
      return kOk;
    } else if (arg == "-f") {
      options.Force = true;
    } else if (arg == "-q") {
      options.Quiet = true;
    } else if (arg == "--svg") {
      pictures.Wanted = true;
      if (i + 1 < args.size() && EndsWith(args[i + 1], ".svg")) pictures.Name = args[++i];
    } else if (arg == "-o" || arg == "-m" || arg == "-u") {
      if (i + 1 >= args.size()) return UsageError("option " + arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "-o") {
        output = value;
      } else if (arg == "-m") {
        options.MinDistance = value;
      } else if (value == "degrees") {
        options.LatLong = true;
      } else if (value == "metres" || value == "meters") {
        options.LatLong = false;
      } else {
        return UsageError("-u takes degrees or metres, not '" + value + "'");
      }
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (inputs.empty()) return UsageError("no input file");
  if (!pictures.Name.empty() && inputs.size() > 1)
    return UsageError("a picture name goes with a single input: " + pictures.Name);

  // Boundary files given with --svg are drawn, not converted: after the
  // conversion, so that "--svg coast.bdy coast.dat" draws what it writes.
  std::vector<std::string> drawOnly;
  if (pictures.Wanted) {
    std::erase_if(inputs, [&](const std::string& input) {
      if (!EndsWith(input, ".bdy")) return false;
      drawOnly.push_back(input);
      return true;
    });
    if (inputs.empty()) return DrawPictures(drawOnly, pictures.Name) ? kOk : kIncomplete;
  }

  // The minimum distance is checked exactly as the run checks it.
  const RealResult minimum = ParseReal(options.MinDistance);
  if (minimum.Code != 0 || minimum.Value < 0) {
    std::cerr << "tessaline-convert: Illegal value for Minimum distance between points\n";
    return kUsage;
  }

  for (std::string& input : inputs) input = Absolute(input);
  if (EndsWithSeparator(output) && !IsFolder(output)) return UsageError("No such folder: " + output);
  if (inputs.size() > 1 && !output.empty() && !IsFolder(output))
    return UsageError("with several inputs, -o must name an existing folder: " + output);

  try {
    const int status = Convert(options, inputs, output, pictures);
    // A run that ended early draws nothing more.
    if (status != kOk && status != kIncomplete) return status;
    const bool drawnAlone = DrawPictures(drawOnly, pictures.Name);
    return status == kOk && !drawnAlone ? kIncomplete : status;
  } catch (...) {
    // Unwound here, so that the private folder goes whatever happened.
    std::cerr << "tessaline-convert: an unexpected failure ended the run\n";
    return kRunError;
  }
}
