// tessaline-convert: converts map line work into Quorvel boundary files from
// the command line, with the same engine and messages as the desktop program.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/convert_host.h"
#include "engine/context.h"
#include "platform/platform.h"
#include "run/run.h"

#ifndef TESSALINE_VERSION
#define TESSALINE_VERSION "6.2"
#endif

namespace fs = std::filesystem;
using namespace tessaline;

namespace {

enum ExitCode { kOk = 0, kIncomplete = 1, kUsage = 2, kRunError = 3, kInterrupted = 130 };

constexpr const char* kUsageText =
    "Usage: tessaline-convert [-o PATH] [-m TEXT] [-u degrees|metres] [-f] [-q] INPUT...\n";

constexpr const char* kHelpText =
    "Converts digitised map line work into Quorvel boundary files (.BDY).\n"
    "\n"
    "Input formats, chosen by extension (any case):\n"
    "  .DAT  USGS MAPGEN        .E00  ARC/INFO export     .TXT  PSU DCW polygon text\n"
    "  .MIF  MapInfo Interchange (with its .MID)          .DXF  AutoCAD DXF\n"
    "  .SHP  ESRI Shape (polylines, polygons)\n"
    "\n"
    "Options:\n"
    "  -o PATH    one input: the output file, or a folder to put it in;\n"
    "             several inputs: the output folder. Default: beside each input,\n"
    "             named after it with the ending \"bdy\" (ROADS.DAT -> ROADS.bdy).\n"
    "  -m TEXT    minimum distance between kept points: seconds of arc for\n"
    "             latitude/longitude files, metres for easting/northing files.\n"
    "             Default 0 (every point is kept).\n"
    "  -u UNITS   co-ordinates of DXF and Shape input: degrees (default) or metres.\n"
    "  -f         replace existing outputs without asking.\n"
    "  -q         no progress display.\n"
    "  --help     this text.   --version  the version.\n"
    "\n"
    "Exit status: 0 all converted; 1 an input was skipped or a reader warned;\n"
    "2 usage error; 3 the run ended with an error; 130 interrupted.\n";

int UsageError(const std::string& message) {
  std::cerr << "tessaline-convert: " << message << '\n' << kUsageText
            << "Try 'tessaline-convert --help' for more information.\n";
  return kUsage;
}

bool HasUnitsExtension(const std::string& path) {
  const std::string ext = UpperExtension(path);
  return ext == ".DXF" || ext == ".SHP";
}

// A private folder for "TEMP.$$$", so that two runs never share one.
class PrivateFolder {
 public:
  PrivateFolder() : path_(platform::MakePrivateFolder("tessaline")) {}
  ~PrivateFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct Batch {
  std::vector<std::string> Files;
  std::string SaveName;
};

// Without -o each output lies beside its input: consecutive inputs of one
// folder form one batch, whose outputs the run names after the inputs.
std::vector<Batch> PlanBatches(const std::vector<std::string>& inputs, const std::string& output) {
  std::vector<Batch> batches;
  if (!output.empty()) {
    Batch b;
    b.Files = inputs;
    std::error_code ec;
    const bool isFolder = fs::is_directory(output, ec);
    if (inputs.size() == 1) {
      b.SaveName = isFolder ? (fs::path(output) / DerivedOutputName(FileNamePart(inputs[0]))).string()
                            : fs::absolute(output, ec).string();
    } else {
      b.SaveName = (fs::absolute(output, ec) / "x.bdy").string();
    }
    batches.push_back(std::move(b));
    return batches;
  }
  for (const std::string& input : inputs) {
    const std::string folder = FolderPart(input);
    if (batches.empty() || FolderPart(batches.back().Files.front()) != folder) batches.push_back({});
    batches.back().Files.push_back(input);
  }
  for (Batch& b : batches) {
    b.SaveName = b.Files.size() == 1 ? FolderPart(b.Files[0]) + DerivedOutputName(FileNamePart(b.Files[0]))
                                     : FolderPart(b.Files[0]) + "x.bdy";
  }
  return batches;
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  std::string output;
  std::vector<std::string> inputs;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsageText << kHelpText;
      return kOk;
    } else if (arg == "--version") {
      std::cout << "tessaline-convert " << TESSALINE_VERSION << '\n';
      return kOk;
    } else if (arg == "-f") {
      options.Force = true;
    } else if (arg == "-q") {
      options.Quiet = true;
    } else if (arg == "-o" || arg == "-m" || arg == "-u") {
      if (i + 1 >= argc) return UsageError("option " + arg + " needs a value");
      const std::string value = argv[++i];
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

  // The minimum distance is checked exactly as the run checks it.
  const RealResult minimum = ParseReal(options.MinDistance);
  if (minimum.Code != 0 || minimum.Value < 0) {
    std::cerr << "tessaline-convert: Illegal value for Minimum distance between points\n";
    return kUsage;
  }

  std::error_code ec;
  for (std::string& input : inputs) {
    input = fs::absolute(input, ec).lexically_normal().string();
    if (HasUnitsExtension(input)) options.AskUnits = true;
  }
  if (inputs.size() > 1 && !output.empty() && !fs::is_directory(output, ec))
    return UsageError("with several inputs, -o must name an existing folder: " + output);

  PrivateFolder temp;
  if (temp.Path().empty()) {
    std::cerr << "tessaline-convert: cannot make a temporary folder\n";
    return kRunError;
  }
  cli::InstallInterruptHandler();

  const std::vector<Batch> batches = PlanBatches(inputs, output);
  bool incomplete = false;
  int offset = 0;
  for (const Batch& batch : batches) {
    cli::ConvertHost host(options, batch.Files, batch.SaveName, temp.Path(), offset,
                          static_cast<int>(inputs.size()));
    uint8_t fileType = 0;
    RunOutcome outcome;
    try {
      outcome = ConvertButtonClick(host, fileType);
    } catch (const std::exception& e) {
      host.ClearProgress();
      std::cerr << "tessaline-convert: " << e.what() << ".\n";
      return kRunError;
    }
    host.ClearProgress();
    if (outcome == RunOutcome::Refused) return kUsage;
    if (outcome == RunOutcome::Cancelled || cli::Interrupted()) return kInterrupted;
    incomplete = incomplete || host.Incomplete();
    offset += static_cast<int>(batch.Files.size());
  }
  return incomplete ? kIncomplete : kOk;
}
